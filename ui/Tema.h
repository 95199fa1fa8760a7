#pragma once

// The desktop's light or dark style, followed while the program runs.

#include <QDBusMessage>
#include <QObject>
#include <QPalette>

#include <optional>

class QDBusPendingCallWatcher;

// The preference the XDG desktop portal publishes (org.freedesktop.appearance color-scheme).
enum class Estilo { SinPreferencia, Oscuro, Claro };

// The portal's value: 1 asks for dark, 2 for light, anything else for nothing in particular.
Estilo EstiloDelPortal(uint valor);

// The palette of the dark style: light text on dark grounds, with at least the contrast the light
// palette has, disabled texts dimmed but readable, and the selection and the focus frames blue.
QPalette PaletaOscura();

// The palette of a KDE colour scheme as KDE keeps it, in the kdeglobals file at `ruta`: its
// Window, View, Button and Selection colours, built as Qt's own KDE theme builds it as the
// program starts. Empty when the file names none of them.
std::optional<QPalette> PaletaDeKde(const QString& ruta);

// Follows the desktop portal's color-scheme on the session bus: asked once without waiting for
// the answer, then every change it signals. With no portal, or no preference, the palette stays
// the one the program started with; a light preference goes back to it. On KDE the colours are
// the user's colour scheme, which Qt reads only as the program starts: KDE's notice of a new
// scheme has it read again.
class Tema : public QObject {
    Q_OBJECT
public:
    explicit Tema(QObject* parent = nullptr);

    // The palette of `estilo` for the whole application: both windows and the warning box.
    void Aplicar(Estilo estilo);
    Estilo Actual() const { return actual_; }

private slots:
    void AlCambiarAjuste(const QDBusMessage& senal);
    void AlCambiarKde(const QDBusMessage& senal);

private:
    void AlLeer(QDBusPendingCallWatcher* lectura);

    QPalette inicial_;
    Estilo actual_ = Estilo::SinPreferencia;
    // A change signalled before the first answer is newer than that answer.
    bool cambiado_ = false;
};
