#include "About.h"

#include "Accesibilidad.h"
#include "Cuadros.h"
#include "Unit1.h"

#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TAboutBox* AboutBox = nullptr;

namespace {

QFont Fuente(const QString& familia, int altura, bool negrita, bool cursiva)
{
    QFont fuente(familia);
    fuente.setPixelSize(altura);
    fuente.setBold(negrita);
    fuente.setItalic(cursiva);
    return fuente;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent)
    // Only a close button in the title bar: no system menu, minimise or maximise, no help button.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    AboutBox = this;
    setObjectName(QStringLiteral("AboutBox"));
    // An icon of its own, and a null one, so that the program's icon is not shown here either.
    setWindowIcon(QIcon());

    const QString dialogo = QStringLiteral("MS Sans Serif");
    setFont(Fuente(dialogo, 11, false, false));
    escala_ = Escala(font());
    setFixedSize(Escalar(169), Escalar(161));

    // Fixed-size labels with centred text. The dialog never changes size, so their anchoring to
    // the left and right edges has nothing to follow.
    const auto crearEtiqueta = [this](const char* nombre, int arriba, int alto, const QFont* fuente) {
        auto* etiqueta = new QLabel(this);
        etiqueta->setObjectName(QLatin1String(nombre));
        etiqueta->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        if (fuente)
            etiqueta->setFont(*fuente);
        etiqueta->setGeometry(Escalar(8), Escalar(arriba), Escalar(154), Escalar(alto));
        return etiqueta;
    };
    const QFont nombre = Fuente(QStringLiteral("Palatino Linotype"), 16, true, true);
    const QFont autor = Fuente(dialogo, 11, true, false);
    const QFont comentario = Fuente(dialogo, 11, false, false);
    LblAppName = crearEtiqueta("LblAppName", 8, 25, &nombre);
    LblAppVersion = crearEtiqueta("LblAppVersion", 47, 13, nullptr);
    LblAppAuthor = crearEtiqueta("LblAppAuthor", 66, 13, &autor);
    LblAppComments = crearEtiqueta("LblAppComments", 98, 13, &comentario);

    OKButton = new QPushButton(QStringLiteral("Aceptar"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setAccessibleName(QStringLiteral("Aceptar"));
    OKButton->setGeometry(Escalar(48), Escalar(127), Escalar(75), Escalar(25));
    OKButton->setDefault(true);
    OKButton->setFocus();
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    FormCreate();
    NoPerderDeVista(this);
}

TAboutBox::~TAboutBox()
{
    if (AboutBox == this)
        AboutBox = nullptr;
}

int TAboutBox::Escalar(int longitud) const
{
    return escala_(longitud);
}

void TAboutBox::FormCreate()
{
    setWindowTitle(FrmPrincipal->AppName);
    LblAppName->setText(FrmPrincipal->AppName);
    LblAppVersion->setText(QStringLiteral("Versión ") + FrmPrincipal->AppVersion);
    LblAppAuthor->setText(QStringLiteral("by ") + FrmPrincipal->AppAuthor);
    LblAppComments->setText(FrmPrincipal->AppComments);
    DescribirConSusEtiquetas(this, {LblAppName, LblAppVersion, LblAppAuthor, LblAppComments});
}

void TAboutBox::keyPressEvent(QKeyEvent* event)
{
    // A dialog takes Escape for its cancel button; this one has none, and Escape does nothing.
    // (Overriding reject() instead would also stop the title bar's close button.)
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAboutBox::setVisible(bool visible)
{
    // Qt drops a dialog's window when it closes and makes a new one at the next showing. Each one is
    // placed before it is made (placed later, Qt would take its frame for none until the window
    // manager next moves it), centred on the screen the first time, later where it was left; placing
    // it also keeps QDialog from centring it over the main window. Each one is titled anew.
    if (visible && !testAttribute(Qt::WA_WState_Created)) {
        if (posicionAlCerrar_)
            setGeometry(QRect(*posicionAlCerrar_, size()));
        else
            CentrarPorElMarco(this, parentWidget() ? parentWidget()->window() : this);
    }
    const SinTituloDeLaAplicacion sinTitulo;
    QDialog::setVisible(visible);
}

void TAboutBox::hideEvent(QHideEvent* event)
{
    // Kept and given back by its inside, never by its frame. Qt knows the inside's place from every
    // move, but reads the frame only as the window moves or resizes: a frame the window manager
    // makes known after the window's last move (one shown and closed again where it was put) is
    // taken for none, and the box would come back lower by its title bar. Placed by its inside
    // (setGeometry, not move), the window manager puts the inside exactly there.
    if (!event->spontaneous())
        posicionAlCerrar_ = geometry().topLeft();
    QDialog::hideEvent(event);
}
