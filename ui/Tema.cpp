#include "Tema.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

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
    while (valor.canConvert<QDBusVariant>() && valor.metaType() == QMetaType::fromType<QDBusVariant>())
        valor = valor.value<QDBusVariant>().variant();
    bool esNumero = false;
    const uint numero = valor.toUInt(&esNumero);
    return esNumero ? std::optional<uint>(numero) : std::nullopt;
}

} // namespace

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
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The whole message: a slot with the signal's own types (QString, QString, QDBusVariant) is
    // never found by Qt 6.4 when connected before the bus has unmarshalled anything.
    bus.connect(Servicio, Ruta, Interfaz, QStringLiteral("SettingChanged"), this, SLOT(AlCambiarAjuste(QDBusMessage)));
    QDBusMessage pregunta = QDBusMessage::createMethodCall(Servicio, Ruta, Interfaz, QStringLiteral("Read"));
    pregunta << Espacio << Clave;
    auto* lectura = new QDBusPendingCallWatcher(bus.asyncCall(pregunta), this);
    connect(lectura, &QDBusPendingCallWatcher::finished, this, &Tema::AlLeer);
}

void Tema::Aplicar(Estilo estilo)
{
    if (estilo == actual_)
        return;
    actual_ = estilo;
    QApplication::setPalette(estilo == Estilo::Oscuro ? PaletaOscura() : inicial_);
}

void Tema::AlLeer(QDBusPendingCallWatcher* lectura)
{
    lectura->deleteLater();
    const QDBusPendingReply<QDBusVariant> respuesta = *lectura;
    // No portal, or one without the setting: nothing changes.
    if (cambiado_ || respuesta.isError())
        return;
    if (const std::optional<uint> valor = Numero(QVariant::fromValue(respuesta.value())))
        Aplicar(EstiloDelPortal(*valor));
}

void Tema::AlCambiarAjuste(const QDBusMessage& senal)
{
    const QList<QVariant> argumentos = senal.arguments();
    if (argumentos.size() != 3)
        return;
    const QString espacio = argumentos[0].toString();
    const QString clave = argumentos[1].toString();
    const QVariant valor = argumentos[2];
    if (espacio != Espacio || clave != Clave)
        return;
    cambiado_ = true;
    Aplicar(EstiloDelPortal(Numero(valor).value_or(0)));
}
