#include "Cuadros.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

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

bool ConMarcoConocido(const QWidget* ventana)
{
    return ventana->frameGeometry() != ventana->geometry();
}

void Centrar(QWidget* ventana, const QWidget* referencia)
{
    ventana->move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, ventana->frameGeometry().size(),
                                      referencia->screen()->availableGeometry())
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
    }

    bool eventFilter(QObject*, QEvent* evento) override
    {
        switch (evento->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::WindowActivate:
            // Shown with its frame known, moved into it, or framed where it stood and activated.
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
        ventana_->removeEventFilter(this);
        deleteLater();
    }

    QWidget* ventana_;
    const QWidget* referencia_;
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
