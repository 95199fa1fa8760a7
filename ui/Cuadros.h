#pragma once

#include <QString>

class QDialog;
class QWidget;

// While it lives, the application has no title of its own, and a window made or shown meanwhile
// shows its caption alone as its title. Qt appends " — " and the application title to every title
// that does not end with it as it hands the title to the system: on X11 as the window is made, on
// Wayland at every showing.
class SinTituloDeLaAplicacion {
public:
    SinTituloDeLaAplicacion();
    ~SinTituloDeLaAplicacion();
    SinTituloDeLaAplicacion(const SinTituloDeLaAplicacion&) = delete;
    SinTituloDeLaAplicacion& operator=(const SinTituloDeLaAplicacion&) = delete;

private:
    QString titulo_;
};

// Keeps a modal box from being lost while it is open: minimised on its own (a window manager
// offers that even where the box asks for no minimise button), it takes the main window with it;
// the main window shown again brings the box back. Otherwise the main window would stay on screen,
// looking ready but deaf to every key and click. Under KWin on X11 the box is also made one that
// KWin offers no minimise for.
void NoPerderDeVista(QDialog* cuadro);

// Centres a window on the screen of `referencia` (the window itself, or the one it belongs to) by
// its frame, now and again once the frame is known, and then leaves it where it is. Before a window
// is shown its frame is not known, and on X11 the window manager makes it known only as it maps
// the window: the window is centred as if it had none until then.
void CentrarPorElMarco(QWidget* ventana, const QWidget* referencia);
