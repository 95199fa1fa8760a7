#include "Cuadros.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#ifdef ORLAVETA_X11
#include <QByteArray>
#include <QGuiApplication>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#endif

SinTituloDeLaAplicacion::SinTituloDeLaAplicacion()
    : titulo_(QGuiApplication::applicationDisplayName())
{
    // With an empty application title every title ends with it, and none gets anything added.
    QGuiApplication::setApplicationDisplayName(QString());
}

SinTituloDeLaAplicacion::~SinTituloDeLaAplicacion()
{
    QGuiApplication::setApplicationDisplayName(titulo_);
}

namespace {

#ifdef ORLAVETA_X11
xcb_atom_t Atomo(xcb_connection_t* conexion, const char* nombre)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> respuesta(
        xcb_intern_atom_reply(conexion, xcb_intern_atom(conexion, false, std::strlen(nombre), nombre), nullptr),
        &std::free);
    return respuesta ? respuesta->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The name the window manager gives itself (_NET_SUPPORTING_WM_CHECK's _NET_WM_NAME), or nothing.
QByteArray GestorDeVentanas(xcb_connection_t* conexion, xcb_window_t raiz)
{
    const auto leer = [conexion](xcb_window_t ventana, xcb_atom_t propiedad, xcb_atom_t tipo) {
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> respuesta(
            xcb_get_property_reply(conexion, xcb_get_property(conexion, false, ventana, propiedad, tipo, 0, 256), nullptr),
            &std::free);
        if (!respuesta || respuesta->type != tipo)
            return QByteArray();
        return QByteArray(static_cast<const char*>(xcb_get_property_value(respuesta.get())),
            xcb_get_property_value_length(respuesta.get()));
    };
    const QByteArray comprobante = leer(raiz, Atomo(conexion, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (comprobante.size() != sizeof(xcb_window_t))
        return QByteArray();
    xcb_window_t gestor;
    std::memcpy(&gestor, comprobante.constData(), sizeof gestor);
    return leer(gestor, Atomo(conexion, "_NET_WM_NAME"), Atomo(conexion, "UTF8_STRING"));
}

// KWin offers minimise for every dialog, and reads none of the hints by which a window asks for
// no minimise button. It leaves it out of a utility window that belongs to another: a modal box
// is named one for KWin first, and a dialog after that, for whoever reads the rest of the list.
// Told before the box is mapped, as the window manager reads it once, as it takes the window on.
void SinMinimizarEnKWin(QWidget* cuadro)
{
    // (The offscreen platform answers for X11 too, with no connection where no X server runs.)
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection())
        return;
    xcb_connection_t* conexion = x11->connection();
    const xcb_screen_t* pantalla = xcb_setup_roots_iterator(xcb_get_setup(conexion)).data;
    if (!pantalla || GestorDeVentanas(conexion, pantalla->root) != "KWin")
        return;
    const std::array<xcb_atom_t, 2> tipos
        = {Atomo(conexion, "_NET_WM_WINDOW_TYPE_UTILITY"), Atomo(conexion, "_NET_WM_WINDOW_TYPE_DIALOG")};
    xcb_change_property(conexion, XCB_PROP_MODE_REPLACE, xcb_window_t(cuadro->winId()),
        Atomo(conexion, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, tipos.size(), tipos.data());
    xcb_flush(conexion);
}
#endif

class Vigia : public QObject {
public:
    Vigia(QDialog* cuadro, QWidget* ventana)
        : QObject(cuadro)
        , cuadro_(cuadro)
        , ventana_(ventana)
    {
        cuadro->installEventFilter(this);
        ventana->installEventFilter(this);
    }

    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
#ifdef ORLAVETA_X11
        if (evento->type() == QEvent::WinIdChange && objeto == cuadro_)
            SinMinimizarEnKWin(cuadro_);
#endif
        if (evento->type() == QEvent::WindowStateChange && cuadro_->isVisible()) {
            if (objeto == cuadro_ && cuadro_->isMinimized() && !ventana_->isMinimized())
                ventana_->showMinimized();
            else if (objeto == ventana_ && !ventana_->isMinimized() && cuadro_->isMinimized())
                cuadro_->showNormal();
        }
        return false;
    }

private:
    QDialog* cuadro_;
    QWidget* ventana_;
};

// Asked only once the window is on screen: Qt keeps the frame it read for the window until the
// window manager next moves it, and before the window is mapped there is none to read.
bool ConMarcoConocido(const QWidget* ventana)
{
    const QWindow* ventanaDelSistema = ventana->windowHandle();
    return ventanaDelSistema && ventanaDelSistema->isExposed() && ventana->frameGeometry() != ventana->geometry();
}

void Centrar(QWidget* ventana, const QWidget* referencia)
{
    ventana->move(QStyle::alignedRect(
        Qt::LeftToRight, Qt::AlignCenter, ventana->frameGeometry().size(), referencia->screen()->availableGeometry())
                      .topLeft());
}

// Centres the window again as soon as its frame is known.
class Centrado : public QObject {
public:
    Centrado(QWidget* ventana, const QWidget* referencia)
        : QObject(ventana)
        , ventana_(ventana)
        , referencia_(referencia)
    {
        ventana->installEventFilter(this);
        // The window manager may make the frame known after the last event the window gets:
        // looked for a while longer too.
        connect(&reloj_, &QTimer::timeout, this, [this] {
            if (++vueltas_ > 40)
                Terminar();
            else if (ConMarcoConocido(ventana_)) {
                Centrar(ventana_, referencia_);
                Terminar();
            }
        });
        reloj_.start(50);
    }

    bool eventFilter(QObject*, QEvent* evento) override
    {
        switch (evento->type()) {
        case QEvent::Move:
        case QEvent::Paint:
        case QEvent::WindowActivate:
            // Moved into its frame, or framed where it stood (and then painted or activated).
            if (ConMarcoConocido(ventana_)) {
                Centrar(ventana_, referencia_);
                Terminar();
            }
            break;
        case QEvent::Hide:
            // Closed before the frame was known: shown again, it goes where it was left.
            Terminar();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Terminar()
    {
        reloj_.stop();
        ventana_->removeEventFilter(this);
        deleteLater();
    }

    QWidget* ventana_;
    const QWidget* referencia_;
    QTimer reloj_;
    int vueltas_ = 0;
};

} // namespace

void CentrarPorElMarco(QWidget* ventana, const QWidget* referencia)
{
    Centrar(ventana, referencia);
    if (!ConMarcoConocido(ventana))
        new Centrado(ventana, referencia);
}

void NoPerderDeVista(QDialog* cuadro)
{
    if (QWidget* padre = cuadro->parentWidget())
        new Vigia(cuadro, padre->window());
}
