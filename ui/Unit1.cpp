#include "Unit1.h"

#include "About.h"
#include "Accesibilidad.h"
#include "Adornos.h"
#include "Campos.h"
#include "Cuadros.h"
#include "Paletas.h"
#include "Unicode.h"
#include "Version.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

TFrmPrincipal* FrmPrincipal = nullptr;

namespace {

struct Rect {
    int izquierda, arriba, ancho, alto;
};

void Colocar(QWidget* control, const TFrmPrincipal* ventana, Rect r)
{
    control->setGeometry(ventana->Escalar(r.izquierda), ventana->Escalar(r.arriba), ventana->Escalar(r.ancho),
                         ventana->Escalar(r.alto));
}

// Labels and radio buttons fit their text, as the window's auto-sized labels always did: the
// substitute fonts for the design's Tahoma can run a few pixels wider. A label grows to the right,
// away from its left edge; the style pair stands at the right of its panel and grows to the left,
// into the room there, so that it never reaches further right than the design puts it.
enum class Hacia { Derecha, Izquierda };

void AjustarAlTexto(QWidget* control, Hacia hacia)
{
    const int ancho = std::max(control->width(), control->sizeHint().width());
    const int izquierda = hacia == Hacia::Derecha ? control->x() : control->x() + control->width() - ancho;
    control->setGeometry(izquierda, control->y(), ancho, control->height());
}

// What both panels show alike.
constexpr QStringView TextoPrevisualizacion = u"Previsualización del adorno:";
constexpr QStringView TextoRetroceder = u"Retroceder";
constexpr QStringView PistaRetroceder = u"Eliminar caracter de la posición actual";
constexpr QStringView TextoBorrarTodo = u"Borrar todo";
constexpr QStringView TextoCopiar = u"Copiar nick adornado al portapapeles";
constexpr QStringView PistaCopiar = u"Copiar el nick adornado al portapapeles";

template <class Control>
Control* Crear(QWidget* padre, const char* nombre)
{
    auto* control = new Control(padre);
    control->setObjectName(QLatin1String(nombre));
    return control;
}

QPushButton* CrearBoton(QWidget* padre, const char* nombre, QStringView texto, QStringView pista)
{
    auto* boton = Crear<QPushButton>(padre, nombre);
    boton->setText(texto.toString());
    boton->setToolTip(pista.toString());
    boton->setAccessibleName(texto.toString());
    boton->setAccessibleDescription(pista.toString());
    return boton;
}

// The warning box, its caption alone as its title.
class Aviso : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    void setVisible(bool visible) override
    {
        const SinTituloDeLaAplicacion sinTitulo;
        QMessageBox::setVisible(visible);
    }
};

ListaPaleta* CrearLista(QWidget* padre, const char* nombre, const QString& titulo, const orlaveta::Paleta& paleta)
{
    auto* lista = Crear<ListaPaleta>(padre, nombre);
    lista->setAccessibleName(titulo);
    for (const orlaveta::Texto& entrada : paleta)
        lista->addItem(AQString(entrada));
    NombrarEntradas(lista);
    return lista;
}

} // namespace

TFrmPrincipal::TFrmPrincipal(QWidget* parent)
    : QMainWindow(parent)
    , Sorteo([] { return orlaveta::ElegirAdorno(); })
{
    FrmPrincipal = this;
    setObjectName(QStringLiteral("FrmPrincipal"));

    QFont fuente(QStringLiteral("Tahoma"));
    fuente.setPixelSize(11);
    setFont(fuente);
    escala_ = Escala(font());

    // Sized and centred, but never resized or maximised.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto* areaCliente = new QWidget(this);
    areaCliente->setFixedSize(Escalar(322), Escalar(471));
    setCentralWidget(areaCliente);

    GroupBox1 = Crear<QGroupBox>(areaCliente, "GroupBox1");
    GroupBox1->setTitle(QStringLiteral(" Nick personalizado "));
    GroupBox1->setAccessibleName(QStringLiteral("Nick personalizado"));
    Colocar(GroupBox1, this, {8, 4, 306, 273});

    GroupBox2 = Crear<QGroupBox>(areaCliente, "GroupBox2");
    GroupBox2->setTitle(QStringLiteral(" Nick rápido "));
    GroupBox2->setAccessibleName(QStringLiteral("Nick rápido"));
    Colocar(GroupBox2, this, {8, 279, 306, 184});

    CrearNickPersonalizado();
    CrearNickRapido();
    CrearMenu();

    // Tab runs through the composer, then the quick nick, and round again.
    const QList<QWidget*> ordenDeTab = {MemoPrevAdorno1, BtnRetroceder1, BtnBorrar1, ListBox1, ListBox2,
                                        ListBox3, ListBox4, BtnCopiar1, TxtNick, BtnRetroceder2,
                                        BtnBorrar2, RadBtnTipo1, RadBtnTipo2, TxtPrevAdorno2, BtnCrearAdorno,
                                        BtnCopiar2};
    for (qsizetype i = 1; i < ordenDeTab.size(); ++i)
        setTabOrder(ordenDeTab[i - 1], ordenDeTab[i]);

    // Enter presses the focused button.
    auto* introComoEspacio = new IntroComoEspacio(this);
    for (QPushButton* boton :
        {BtnRetroceder1, BtnBorrar1, BtnCopiar1, BtnRetroceder2, BtnBorrar2, BtnCrearAdorno, BtnCopiar2})
        boton->installEventFilter(introComoEspacio);

    FormCreate();

#ifdef Q_OS_WIN
    // Windows draws the title bar and the borders outside the widget, and knows their size once the
    // window exists: made now, the window is centred as a whole from the start.
    winId();
#endif
    CentrarPorElMarco(this, this);
    MemoPrevAdorno1->setFocus();
}

TFrmPrincipal::~TFrmPrincipal()
{
    if (FrmPrincipal == this)
        FrmPrincipal = nullptr;
}

int TFrmPrincipal::Escalar(int longitud) const
{
    return escala_(longitud);
}

void TFrmPrincipal::CrearNickPersonalizado()
{
    Label1 = Crear<QLabel>(GroupBox1, "Label1");
    Label1->setText(TextoPrevisualizacion.toString());
    Colocar(Label1, this, {11, 21, 133, 13});
    AjustarAlTexto(Label1, Hacia::Derecha);

    MemoPrevAdorno1 = Crear<MemoTexto>(GroupBox1, "MemoPrevAdorno1");
    // Not Label1's buddy: a screen reader would read the label, the same over both previews, in
    // place of the name that says the panel.
    MemoPrevAdorno1->setAccessibleName(QStringLiteral("Previsualización del adorno (Nick personalizado)"));
    Colocar(MemoPrevAdorno1, this, {11, 37, 285, 36});

    BtnRetroceder1 = CrearBoton(GroupBox1, "BtnRetroceder1", TextoRetroceder, PistaRetroceder);
    Colocar(BtnRetroceder1, this, {11, 77, 140, 18});
    connect(BtnRetroceder1, &QPushButton::clicked, this, &TFrmPrincipal::BtnRetroceder1Click);

    BtnBorrar1 = CrearBoton(GroupBox1, "BtnBorrar1", TextoBorrarTodo, QStringLiteral("Borrar todo el adorno"));
    Colocar(BtnBorrar1, this, {156, 77, 140, 18});
    connect(BtnBorrar1, &QPushButton::clicked, this, &TFrmPrincipal::BtnBorrar1Click);

    ListBox1 = CrearLista(GroupBox1, "ListBox1", QStringLiteral("Letras"), orlaveta::PaletaLetras());
    Colocar(ListBox1, this, {11, 99, 50, 134});
    connect(ListBox1, &ListaPaleta::Elegida, this, &TFrmPrincipal::ListBox1Click);

    ListBox2 = CrearLista(GroupBox1, "ListBox2", QStringLiteral("Símbolos"), orlaveta::PaletaSimbolos());
    Colocar(ListBox2, this, {67, 99, 42, 134});
    connect(ListBox2, &ListaPaleta::Elegida, this, &TFrmPrincipal::ListBox2Click);

    ListBox3 = CrearLista(GroupBox1, "ListBox3", QStringLiteral("Emoticonos"), orlaveta::PaletaEmoticonos());
    Colocar(ListBox3, this, {115, 99, 50, 134});
    connect(ListBox3, &ListaPaleta::Elegida, this, &TFrmPrincipal::ListBox3Click);

    ListBox4 = CrearLista(GroupBox1, "ListBox4", QStringLiteral("Adornos"), orlaveta::PaletaAdornos());
    Colocar(ListBox4, this, {171, 99, 125, 134});
    connect(ListBox4, &ListaPaleta::Elegida, this, &TFrmPrincipal::ListBox4Click);

    BtnCopiar1 = CrearBoton(GroupBox1, "BtnCopiar1", TextoCopiar, PistaCopiar);
    Colocar(BtnCopiar1, this, {11, 239, 285, 24});
    connect(BtnCopiar1, &QPushButton::clicked, this, &TFrmPrincipal::BtnCopiar1Click);
}

void TFrmPrincipal::CrearNickRapido()
{
    Label2 = Crear<QLabel>(GroupBox2, "Label2");
    Label2->setText(QStringLiteral("Nick:"));
    Colocar(Label2, this, {11, 21, 23, 13});
    AjustarAlTexto(Label2, Hacia::Derecha);

    TxtNick = Crear<CampoTexto>(GroupBox2, "TxtNick");
    TxtNick->setAccessibleName(QStringLiteral("Nick"));
    Label2->setBuddy(TxtNick);
    Colocar(TxtNick, this, {11, 37, 285, 21});
    TxtNick->installEventFilter(this);
    HablarAlDeshacer(TxtNick);

    BtnRetroceder2 = CrearBoton(GroupBox2, "BtnRetroceder2", TextoRetroceder, PistaRetroceder);
    Colocar(BtnRetroceder2, this, {11, 62, 140, 18});
    connect(BtnRetroceder2, &QPushButton::clicked, this, &TFrmPrincipal::BtnRetroceder2Click);

    BtnBorrar2 = CrearBoton(GroupBox2, "BtnBorrar2", TextoBorrarTodo, QStringLiteral("Borrar todo el nick"));
    Colocar(BtnBorrar2, this, {156, 62, 140, 18});
    connect(BtnBorrar2, &QPushButton::clicked, this, &TFrmPrincipal::BtnBorrar2Click);

    Label3 = Crear<QLabel>(GroupBox2, "Label3");
    Label3->setText(TextoPrevisualizacion.toString());
    Colocar(Label3, this, {11, 84, 133, 13});
    AjustarAlTexto(Label3, Hacia::Derecha);

    RadBtnTipo1 = Crear<QRadioButton>(GroupBox2, "RadBtnTipo1");
    RadBtnTipo1->setText(QStringLiteral("Tipo 1"));
    RadBtnTipo1->setAccessibleName(RadBtnTipo1->text());
    Colocar(RadBtnTipo1, this, {187, 82, 51, 17});

    RadBtnTipo2 = Crear<QRadioButton>(GroupBox2, "RadBtnTipo2");
    RadBtnTipo2->setText(QStringLiteral("Tipo 2"));
    RadBtnTipo2->setAccessibleName(RadBtnTipo2->text());
    Colocar(RadBtnTipo2, this, {249, 82, 51, 17});
    // The pair grows to the left as one: "Tipo 2" keeps its right edge, and "Tipo 1" its distance
    // from "Tipo 2", moving left if need be.
    const int separacion = RadBtnTipo2->x() - (RadBtnTipo1->x() + RadBtnTipo1->width());
    AjustarAlTexto(RadBtnTipo2, Hacia::Izquierda);
    AjustarAlTexto(RadBtnTipo1, Hacia::Izquierda);
    RadBtnTipo1->move(
        std::min(RadBtnTipo1->x(), RadBtnTipo2->x() - separacion - RadBtnTipo1->width()), RadBtnTipo1->y());

    // The pair is one tab stop, at the checked button; arrow keys move the check.
    RadBtnTipo1->setChecked(true);
    new ParDeOpciones(RadBtnTipo1, RadBtnTipo2, this);
    connect(RadBtnTipo1, &QRadioButton::toggled, this, [this](bool marcado) {
        if (marcado)
            RadBtnTipo1Click();
    });
    connect(RadBtnTipo2, &QRadioButton::toggled, this, [this](bool marcado) {
        if (marcado)
            RadBtnTipo2Click();
    });

    TxtPrevAdorno2 = Crear<CampoTexto>(GroupBox2, "TxtPrevAdorno2");
    TxtPrevAdorno2->setReadOnly(true);
    TxtPrevAdorno2->setAccessibleName(QStringLiteral("Previsualización del adorno (Nick rápido)"));
    Colocar(TxtPrevAdorno2, this, {11, 101, 285, 21});

    BtnCrearAdorno = CrearBoton(GroupBox2, "BtnCrearAdorno", QStringLiteral("Crear adorno"),
                                QStringLiteral("Crear adorno"));
    Colocar(BtnCrearAdorno, this, {11, 126, 285, 18});
    connect(BtnCrearAdorno, &QPushButton::clicked, this, &TFrmPrincipal::BtnCrearAdornoClick);

    BtnCopiar2 = CrearBoton(GroupBox2, "BtnCopiar2", TextoCopiar, PistaCopiar);
    Colocar(BtnCopiar2, this, {11, 150, 285, 24});
    connect(BtnCopiar2, &QPushButton::clicked, this, &TFrmPrincipal::BtnCopiar2Click);
}

void TFrmPrincipal::CrearMenu()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    Archivo1 = MainMenu1->addMenu(QStringLiteral("&Archivo"));
    Archivo1->setObjectName(QStringLiteral("Archivo1"));
    Salir1 = Archivo1->addAction(QStringLiteral("&Salir"));
    Salir1->setObjectName(QStringLiteral("Salir1"));
    connect(Salir1, &QAction::triggered, this, &TFrmPrincipal::Salir1Click);

    Ayuda1 = MainMenu1->addMenu(QStringLiteral("A&yuda"));
    Ayuda1->setObjectName(QStringLiteral("Ayuda1"));
    Acercade1 = Ayuda1->addAction(QStringLiteral("&Acerca de..."));
    Acercade1->setObjectName(QStringLiteral("Acercade1"));
    connect(Acercade1, &QAction::triggered, this, &TFrmPrincipal::Acercade1Click);
}

void TFrmPrincipal::FormCreate()
{
    AppName = QStringLiteral("Orlaveta");
    AppVersion = QStringLiteral(ORLAVETA_VERSION_TEXT);
    AppAuthor = QStringLiteral("Tolvaque");
    AppComments = QStringLiteral("Programa gratuito");

    // The title the system shows for the program. Qt appends the display name to window titles
    // that do not already end with it, so caption and title being the same text keeps it bare.
    const QString titulo = AppName + u' ' + AppVersion;
    QGuiApplication::setApplicationDisplayName(titulo);
    setWindowTitle(titulo);

    // The window never grows beyond, nor shrinks below, the size it was created with.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

void TFrmPrincipal::Salir1Click()
{
    close();
}

void TFrmPrincipal::Acercade1Click()
{
    AboutBox->exec();
}

void TFrmPrincipal::BtnCrearAdornoClick()
{
    const QString nick = TxtNick->text();
    if (CaracteresHasta(nick, nick.size()) < 2) {
        Aviso aviso(QMessageBox::Warning, AppName,
            QStringLiteral("Se requiere como mínimo 2 caracteres en el campo Nick "), QMessageBox::Ok, this);
        aviso.setWindowModality(Qt::ApplicationModal);
        NoPerderDeVista(&aviso);
        aviso.exec();
        TxtNick->EnfocarConCursor(nick.size());
        return;
    }
    const orlaveta::Texto nickAdornado = orlaveta::ComponerNick(Sorteo(), ATexto(nick));
    MostrarPrevia(AQString(RadBtnTipo1->isChecked() ? nickAdornado : orlaveta::ConvertirATipo2(nickAdornado)));
    TxtNick->EnfocarConCursor(TxtNick->InicioDeSeleccion());
    AnunciarCambio(TxtPrevAdorno2);
}

void TFrmPrincipal::RadBtnTipo1Click()
{
    MostrarPrevia(AQString(orlaveta::ConvertirATipo1(ATexto(TxtPrevAdorno2->text()))));
    AnunciarCambio(TxtPrevAdorno2);
}

void TFrmPrincipal::RadBtnTipo2Click()
{
    MostrarPrevia(AQString(orlaveta::ConvertirATipo2(ATexto(TxtPrevAdorno2->text()))));
    AnunciarCambio(TxtPrevAdorno2);
}

void TFrmPrincipal::BtnRetroceder2Click()
{
    const qsizetype cursor = TxtNick->BorrarAntesDelCursor();
    TxtNick->EnfocarConCursor(cursor);
}

void TFrmPrincipal::BtnBorrar2Click()
{
    TxtNick->BorrarTodo();
    TxtPrevAdorno2->clear();
    TxtNick->setFocus();
}

void TFrmPrincipal::BtnCopiar2Click()
{
    TxtPrevAdorno2->Copiar();
    TxtNick->EnfocarConCursor(TxtNick->InicioDeSeleccion());
}

bool TFrmPrincipal::TxtNickKeyPress(const QKeyEvent* event)
{
    return EsIntro(event);
}

void TFrmPrincipal::ListBox1Click()
{
    InsertarElementoLista(ListBox1);
}

void TFrmPrincipal::ListBox2Click()
{
    InsertarElementoLista(ListBox2);
}

void TFrmPrincipal::ListBox3Click()
{
    InsertarElementoLista(ListBox3);
}

void TFrmPrincipal::ListBox4Click()
{
    InsertarElementoLista(ListBox4);
}

void TFrmPrincipal::BtnRetroceder1Click()
{
    const qsizetype cursor = MemoPrevAdorno1->BorrarAntesDelCursor();
    MemoPrevAdorno1->EnfocarConCursor(cursor);
    AnunciarCambio(MemoPrevAdorno1);
}

void TFrmPrincipal::BtnBorrar1Click()
{
    MemoPrevAdorno1->BorrarTodo();
    MemoPrevAdorno1->setFocus();
    AnunciarCambio(MemoPrevAdorno1);
}

void TFrmPrincipal::BtnCopiar1Click()
{
    MemoPrevAdorno1->Copiar();
    MemoPrevAdorno1->EnfocarConCursor(MemoPrevAdorno1->Fin());
}

bool TFrmPrincipal::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TxtNick && event->type() == QEvent::KeyPress)
        return TxtNickKeyPress(static_cast<const QKeyEvent*>(event));
    return QMainWindow::eventFilter(watched, event);
}

void TFrmPrincipal::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Whatever a desktop maximises or makes full screen despite the fixed size (Qt's own title bar
    // on Wayland, a compositor's shortcut), the window goes back to its own size at once.
    if (event->type() == QEvent::WindowStateChange && (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        QMetaObject::invokeMethod(
            this,
            [this] {
                showNormal();
                // Qt for Windows gives a window back from full screen its old inner size as its outer one.
                resize(minimumSize());
            },
            Qt::QueuedConnection);
}

void TFrmPrincipal::MostrarPrevia(const QString& texto)
{
    TxtPrevAdorno2->setText(texto);
    // Shown from its start, like any field the program fills.
    TxtPrevAdorno2->setCursorPosition(0);
}

void InsertarElementoLista(QListWidget* lista)
{
    const QListWidgetItem* elegido = ElementoSeleccionado(lista);
    if (!elegido)
        return;
    MemoTexto* previa = FrmPrincipal->MemoPrevAdorno1;
    QTextCursor cursor = previa->textCursor();
    cursor.insertText(elegido->text());
    previa->setTextCursor(cursor);
    // A pick is not something the preview's undo takes back: Qt would merge it with the typing
    // around it into one step.
    previa->document()->clearUndoRedoStacks();
    previa->setFocus();
}
