/*
 * Keeps the application's palette in step with the desktop's colour setting, over the session bus.
 * The constructor picks one of two routes and never both: on KDE it listens for a palette notice
 * and rebuilds the palette from the user's colour file; elsewhere it subscribes to the settings
 * portal and asks it once for the current value. Portal values, from the signal or from the
 * answer, pass through Numero and EstiloDelPortal into Aplicar, which switches between a fixed
 * dark palette and the one found at start. The first signal for the setting makes a later answer
 * to the question void.
 */
#include "Tema.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <optional>

namespace {

const QString Servicio = QStringLiteral("org.freedesktop.portal.Desktop");
const QString Ruta = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Interfaz = QStringLiteral("org.freedesktop.portal.Settings");
const QString Espacio = QStringLiteral("org.freedesktop.appearance");
const QString Clave = QStringLiteral("color-scheme");

// The portal's Read wraps the value in a variant once more than its signal does.
std::optional<uint> Numero(QVariant valor)
{
    // Unwraps to any depth, so the same function serves the answer and the signal; a bare number
    // skips the loop.
    while (valor.canConvert<QDBusVariant>() && valor.metaType() == QMetaType::fromType<QDBusVariant>())
        valor = valor.value<QDBusVariant>().variant();
    bool esNumero = false;
    const uint numero = valor.toUInt(&esNumero);
    // A value that is no number gives nothing rather than 0, which would pass for a real "no
    // preference".
    return esNumero ? std::optional<uint>(numero) : std::nullopt;
}

// Qt's KDE theme serves the program when the desktop is KDE's and no other theme is asked for.
bool EnKde()
{
    const QString tema = qEnvironmentVariable("QT_QPA_PLATFORMTHEME");
    // The desktop variable is a colon-separated list and a whole entry must match: "X:kde" counts,
    // "KDE2" does not.
    return (tema.isEmpty() || tema == QLatin1String("kde"))
        && qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':').contains(QLatin1String("KDE"), Qt::CaseInsensitive);
}

// KDE's user file, and its notice, on the session bus, that it has changed (KGlobalSettings'
// notifyChange; the first argument 0 is a change of palette).
QString KdeGlobals()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/kdeglobals");
}

constexpr int CambioDePaleta = 0;

// A session bus to ask, without starting one: libdbus would try to launch a bus of its own where
// there is none, a cost at every start for a setting no one can serve.
bool HayBusDeSesion()
{
    return qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")
        || QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus"));
}

} // namespace

// All or nothing: one missing or malformed colour among the eight gives no palette, so a half-read
// scheme is never mixed with defaults.
std::optional<QPalette> PaletaDeKde(const QString& ruta)
{
    const QSettings kdeglobals(ruta, QSettings::IniFormat);
    // "r,g,b", which QSettings reads as a list.
    const auto color = [&kdeglobals](const char* clave) {
        const QStringList rgb = kdeglobals.value(QLatin1String(clave)).toStringList();
        // Anything but three parts gives an invalid QColor, as does a component outside 0 to 255;
        // the loop below rejects both.
        return rgb.size() == 3 ? QColor(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt()) : QColor();
    };
    const QColor boton = color("Colors:Button/BackgroundNormal");
    const QColor textoDeBoton = color("Colors:Button/ForegroundNormal");
    const QColor ventana = color("Colors:Window/BackgroundNormal");
    const QColor textoDeVentana = color("Colors:Window/ForegroundNormal");
    const QColor campo = color("Colors:View/BackgroundNormal");
    const QColor texto = color("Colors:View/ForegroundNormal");
    const QColor seleccion = color("Colors:Selection/BackgroundNormal");
    const QColor textoSeleccionado = color("Colors:Selection/ForegroundNormal");
    for (const QColor& c : {boton, textoDeBoton, ventana, textoDeVentana, campo, texto, seleccion, textoSeleccionado})
        if (!c.isValid())
            return std::nullopt;
    // Qt's KDE theme shades the button colour, the other way on dark schemes.
    const bool claro = boton.value() > 128;
    // Under 100, darker() lightens and lighter() darkens. A dark button of value 60 gets 120 here
    // and 30 for `clara`; a light one of 240 gets 120 here.
    const QColor oscura = boton.darker(claro ? 200 : 50);
    const QColor oscura150 = boton.darker(claro ? 150 : 75);
    const QColor clara150 = boton.lighter(claro ? 150 : 75);
    const QColor clara = boton.lighter(claro ? 200 : 50);
    // The order is window text, button, light, dark, mid, text, bright text, base, window.
    QPalette paleta(textoDeVentana, boton, clara, oscura, oscura150, texto, Qt::white, campo, ventana);
    paleta.setColor(QPalette::Midlight, clara150);
    paleta.setColor(QPalette::ButtonText, textoDeBoton);
    paleta.setColor(QPalette::Highlight, seleccion);
    paleta.setColor(QPalette::HighlightedText, textoSeleccionado);
    // The disabled colours come last, because setColor without a group writes all groups and would
    // overwrite them.
    for (const QPalette::ColorRole papel : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        paleta.setColor(QPalette::Disabled, papel, oscura);
    for (const QPalette::ColorRole papel : {QPalette::Button, QPalette::Base, QPalette::Window})
        paleta.setColor(QPalette::Disabled, papel, boton);
    paleta.setColor(QPalette::Disabled, QPalette::Highlight, oscura150);
    paleta.setColor(QPalette::Disabled, QPalette::HighlightedText, clara150);
    return paleta;
}

// 1 is dark and 2 is light; 0 and any unknown number count as no preference.
Estilo EstiloDelPortal(uint valor)
{
    switch (valor) {
    case 1:
        return Estilo::Oscuro;
    case 2:
        return Estilo::Claro;
    default:
        return Estilo::SinPreferencia;
    }
}

QPalette PaletaOscura()
{
    const QColor fondo(0x2d, 0x2d, 0x2d);
    const QColor campo(0x1e, 0x1e, 0x1e);
    const QColor texto(0xf2, 0xf2, 0xf2);
    const QColor apagado(0xaa, 0xaa, 0xaa);
    const QColor seleccion(0x2a, 0x6a, 0xc8);
    // The bevel shades derive from the background: its value 45 gives about 72 for light, 28 for
    // dark and 37 for mid.
    QPalette paleta(texto, fondo, fondo.lighter(160), fondo.darker(160), fondo.darker(120), texto, texto, campo, fondo);
    paleta.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    paleta.setColor(QPalette::Shadow, QColor(0x0a, 0x0a, 0x0a));
    paleta.setColor(QPalette::Highlight, seleccion);
    paleta.setColor(QPalette::HighlightedText, Qt::white);
    paleta.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3a));
    paleta.setColor(QPalette::ToolTipText, texto);
    paleta.setColor(QPalette::PlaceholderText, apagado);
    paleta.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    paleta.setColor(QPalette::LinkVisited, QColor(0xc5, 0x8a, 0xf9));
    paleta.setColor(QPalette::BrightText, Qt::white);
    for (const QPalette::ColorRole papel : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        paleta.setColor(QPalette::Disabled, papel, apagado);
    paleta.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x4a, 0x4a, 0x4a));
    paleta.setColor(QPalette::Disabled, QPalette::HighlightedText, apagado);
    return paleta;
}

Tema::Tema(QObject* parent)
    : QObject(parent)
    , inicial_(QApplication::palette())
{
    if (!HayBusDeSesion())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    if (EnKde()) {
        // The empty service name accepts the signal from any sender. The palette in use stays
        // until the first notice.
        bus.connect(QString(), QStringLiteral("/KGlobalSettings"), QStringLiteral("org.kde.KGlobalSettings"),
            QStringLiteral("notifyChange"), this, SLOT(AlCambiarKde(QDBusMessage)));
        return;
    }
    // The whole message: a slot with the signal's own types (QString, QString, QDBusVariant) is
    // never found by Qt 6.4 when connected before the bus has unmarshalled anything.
    bus.connect(Servicio, Ruta, Interfaz, QStringLiteral("SettingChanged"), this, SLOT(AlCambiarAjuste(QDBusMessage)));
    // Asked after subscribing, so a change between the two steps is not missed, and
    // asynchronously, so the start does not wait for the portal.
    QDBusMessage pregunta = QDBusMessage::createMethodCall(Servicio, Ruta, Interfaz, QStringLiteral("Read"));
    pregunta << Espacio << Clave;
    auto* lectura = new QDBusPendingCallWatcher(bus.asyncCall(pregunta), this);
    connect(lectura, &QDBusPendingCallWatcher::finished, this, &Tema::AlLeer);
}

// Light and no preference both bring back the starting palette; a repeated style returns early and
// sets no palette again.
void Tema::Aplicar(Estilo estilo)
{
    if (estilo == actual_)
        return;
    actual_ = estilo;
    QApplication::setPalette(estilo == Estilo::Oscuro ? PaletaOscura() : inicial_);
}

void Tema::AlLeer(QDBusPendingCallWatcher* lectura)
{
    // Deferred, since the watcher is still emitting its signal here, and placed first so that
    // every return below releases it.
    lectura->deleteLater();
    const QDBusPendingReply<QDBusVariant> respuesta = *lectura;
    // No portal, or one without the setting: nothing changes.
    if (cambiado_ || respuesta.isError())
        return;
    // An answer that holds no number leaves the style alone, unlike the signal, where it counts as
    // 0.
    if (const std::optional<uint> valor = Numero(QVariant::fromValue(respuesta.value())))
        Aplicar(EstiloDelPortal(*valor));
}

void Tema::AlCambiarAjuste(const QDBusMessage& senal)
{
    const QList<QVariant> argumentos = senal.arguments();
    // Guards the three indexed reads below.
    if (argumentos.size() != 3)
        return;
    const QString espacio = argumentos[0].toString();
    const QString clave = argumentos[1].toString();
    const QVariant valor = argumentos[2];
    if (espacio != Espacio || clave != Clave)
        return;
    // Set even when the value is unreadable or the style stays the same: the signal is newer news
    // than a pending answer.
    cambiado_ = true;
    Aplicar(EstiloDelPortal(Numero(valor).value_or(0)));
}

void Tema::AlCambiarKde(const QDBusMessage& senal)
{
    // A signal without arguments also reads as 0 and so counts as a palette change.
    if (senal.arguments().value(0).toInt() != CambioDePaleta)
        return;
    // If the file yields no full palette, the current one stays. Aplicar is bypassed, as the
    // portal route is not connected on KDE.
    if (const std::optional<QPalette> paleta = PaletaDeKde(KdeGlobals()))
        QApplication::setPalette(*paleta);
}
