#include "Cuadros.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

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
