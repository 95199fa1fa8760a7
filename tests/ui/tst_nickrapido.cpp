// The " Nick rápido " panel driven through its real widgets: keys and clicks, focus, caret and
// selection, the warning box and the system clipboard.

#include "Adornos.h"
#include "Campos.h"
#include "Unicode.h"
#include "Unit1.h"

#include "Comun.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The button after which cursorTrasPulsar looks at the caret.
enum class Boton { CrearAdorno, Copiar };

// A step of paradaDeTab: a click on a style, the Right arrow, Tab, or a press on a style that is
// released away from it.
enum class PasoDeEstilo { ClicTipo1, ClicTipo2, Flecha, Tab, PulsarTipo1YSoltarFuera, PulsarTipo2YSoltarFuera };

// The space at the end is part of the message: aviso compares the whole text exactly, so trimming
// it here makes every row of that test fail.
const QString TextoDelAviso = u"Se requiere como mínimo 2 caracteres en el campo Nick "_s;

// What a warning box showed, seen from outside while the handler waits in it.
struct Aviso {
    // Stays false when no message box came up, and the other fields then keep their defaults. A
    // test has to look at this one before it reads the rest.
    bool visto = false;
    QMessageBox::Icon icono = QMessageBox::NoIcon;
    QString titulo;
    QString texto;
    QStringList botones;
    QMessageBox::StandardButtons estandar;
    // Not owned and never dereferenced here; it is kept only to be compared with the window under
    // test.
    QWidget* dueno = nullptr;
    Qt::WindowModality modalidad = Qt::NonModal;
};

// Runs `accion`, and if a modal message box comes up meanwhile, records it and closes it with a
// click on its button.
Aviso VigilarAviso(const std::function<void()>& accion)
{
    // Filled by the callback below while `accion` is still waiting in the box, and returned once
    // `accion` has ended.
    Aviso aviso;
    ConLaCaja(accion, [&](QDialog* dialogo) {
        // The cast gives null for a dialog that is not a message box. The callback then leaves
        // without recording or clicking anything, so `visto` stays false.
        auto* caja = qobject_cast<QMessageBox*>(dialogo);
        if (!caja)
            return;
        // Everything is read before the click further down, because the click closes the box and
        // lets the handler go on.
        aviso.visto = true;
        aviso.icono = caja->icon();
        aviso.titulo = caja->windowTitle();
        aviso.texto = caja->text();
        aviso.estandar = caja->standardButtons();
        aviso.dueno = caja->parentWidget();
        aviso.modalidad = caja->windowModality();
        const QList<QAbstractButton*> botones = caja->buttons();
        for (const QAbstractButton* boton : botones)
            aviso.botones << boton->text();
        // A box without buttons has nothing to click, and `first()` must not be called on an empty
        // list.
        if (!botones.isEmpty())
            QTest::mouseClick(botones.first(), Qt::LeftButton);
    });
    return aviso;
}

} // namespace

// Test data columns keep their values as metatypes, which is why both enums are declared as such.
// The macro has to stand outside any namespace, so it comes after the anonymous one is closed.
Q_DECLARE_METATYPE(Boton)
Q_DECLARE_METATYPE(PasoDeEstilo)

class TstNickRapido : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name. initTestCase runs once, while init and cleanup run around
    // each data row, so each row gets a window of its own. A slot ending in _data supplies the
    // rows for the slot of the same name without the ending.
    void initTestCase();
    void init();
    void cleanup();

    void crearAdorno_data();
    void crearAdorno();
    void cursorTrasPulsar_data();
    void cursorTrasPulsar();
    void aviso_data();
    void aviso();
    void cambioDeEstilo_data();
    void cambioDeEstilo();
    void mismoParEnTipo2_data();
    void mismoParEnTipo2();
    void estiloConPreviaVacia_data();
    void estiloConPreviaVacia();
    void estiloYaElegido_data();
    void estiloYaElegido();
    void flechas_data();
    void flechas();
    void paradaDeTab_data();
    void paradaDeTab();
    void intro_data();
    void intro();
    void pegarVariasLineas_data();
    void pegarVariasLineas();
    void nickLargo_data();
    void nickLargo();
    void clicEnCampo_data();
    void clicEnCampo();
    void sorteoEnCadaPulsacion();

private:
    // Makes each later draw give the pair with this index, counted from 0, until the next call.
    void Sortear(std::size_t par);
    // Types the nick into the empty field, entering it with a click.
    void EscribirNick(const QString& nick);
    void Pulsar(QAbstractButton* boton);
    // Takes 1 for "Tipo 1"; any other number picks "Tipo 2". The click also moves the focus to the
    // style, so tests that type a nick choose the style first or click back into the field.
    void ElegirTipo(int tipo);
    void VolverALaVentana();

    // Owns the window for the length of one data row: init makes it, cleanup destroys it.
    std::unique_ptr<TFrmPrincipal> ventana_;
};

void TstNickRapido::initTestCase()
{
    PrepararVentanas();
}

void TstNickRapido::init()
{
    ventana_ = std::make_unique<TFrmPrincipal>();
    // The panel's code is reached through this global too, and Sortear sets the draw through it,
    // so it has to be the window that the test clicks on.
    QCOMPARE(FrmPrincipal, ventana_.get());
    MostrarActiva(ventana_.get());
}

void TstNickRapido::cleanup()
{
    // Destroying the window after each row keeps typed text, the chosen style and a fixed draw
    // from reaching the next row.
    ventana_.reset();
}

void TstNickRapido::Sortear(std::size_t par)
{
    // `par` is captured by value because the function is called later, when a button is pressed
    // and this call has long returned.
    FrmPrincipal->Sorteo = [par] { return par; };
}

void TstNickRapido::EscribirNick(const QString& nick)
{
    // The field must be empty beforehand, or the last check would compare old and new text
    // together. A test that needs a second nick clears the field itself and calls Escribir
    // directly, as aviso does.
    QTest::mouseClick(ventana_->TxtNick, Qt::LeftButton);
    QVERIFY(ventana_->TxtNick->hasFocus());
    QVERIFY(ventana_->TxtNick->text().isEmpty());
    Escribir(ventana_->TxtNick, nick);
    QCOMPARE(ventana_->TxtNick->text(), nick);
}

void TstNickRapido::Pulsar(QAbstractButton* boton)
{
    // A simulated press and release, rather than a call to click(), lets focus move as it does for
    // a user. The caret and focus checks depend on that.
    QTest::mouseClick(boton, Qt::LeftButton);
}

void TstNickRapido::ElegirTipo(int tipo)
{
    QRadioButton* boton = tipo == 1 ? ventana_->RadBtnTipo1 : ventana_->RadBtnTipo2;
    QTest::mouseClick(boton, Qt::LeftButton);
    QVERIFY(boton->isChecked());
}

// When a message box closes, the window system gives the window it belongs to the focus back;
// the offscreen platform does not, so the test does it.
void TstNickRapido::VolverALaVentana()
{
    // Nothing to do when the window is still active. Otherwise the wait matters, since activation
    // arrives through the event loop and QApplication::focusWidget() is null until then.
    if (!ventana_->isActiveWindow()) {
        ventana_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ventana_.get()));
    }
}

void TstNickRapido::crearAdorno_data()
{
    // Each row below has to give its values in the order of these columns and with the same types.
    QTest::addColumn<QString>("nick");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("par");
    QTest::addColumn<QString>("previa");

    // The preview is the left half of the pair, a space, the nick, a space and the right half. For
    // pair 3 that is "¨°o.O" + " Pepe " + "O.o°¨".
    QTest::newRow("Pepe, par 3, Tipo 1") << u"Pepe"_s << 1 << 3 << u"¨°o.O Pepe O.o°¨"_s;
    QTest::newRow("Pepe, par 3, Tipo 2") << u"Pepe"_s << 2 << 3 << u"¨°ó.Ø þèÞè Ø.ó°¨"_s;
    QTest::newRow("dos caracteres") << u"ab"_s << 1 << 0 << u"×÷·.·´¯`·)» ab «(·´¯`·.·÷×"_s;
    // Four spaces in the expected text: two are the nick and one on each side is the separator.
    QTest::newRow("dos espacios") << u"  "_s << 1 << 0 << u"×÷·.·´¯`·)»    «(·´¯`·.·÷×"_s;
    // Spaces at the ends of the nick are kept, so two spaces stand on each side of "Pe".
    QTest::newRow("sin recortar") << u" Pe "_s << 1 << 3 << u"¨°o.O  Pe  O.o°¨"_s;
    QTest::newRow("el último carácter convertido") << u"ab"_s << 2 << 8 << u"Øº°‘¨ âb ¨‘°ºØ"_s;
    // Neither h nor m has a glyph, so the nick comes out unchanged and the row shows only what
    // "Tipo 2" makes of the adornment.
    QTest::newRow("el par 45 acaba en ó") << u"hm"_s << 2 << 45 << u"óºº'ººóº*ºó hm óºº'ººóº*ºó"_s;
    QTest::newRow("par 25, (F) en glifos") << u"hh"_s << 2 << 25 << u"•°¤*(¯`°(ƒ)( hh )(ƒ)°´¯)*¤°•"_s;
    QTest::newRow("par 24, l en glifos") << u"hh"_s << 2 << 24 << u"°£||£° hh °£||£°"_s;
    QTest::newRow("par 48, unas comillas") << u"xy"_s << 1 << 48 << u"°¨¨°º\"°¨¨° xy °¨¨°º\"°¨¨°"_s;
    QTest::newRow("par 49, el último") << u"Pepe"_s << 1 << 49 << u"**´¯`**´¯`** Pepe **´¯`**´¯`**"_s;
    // Only 0 to 3 have glyphs (º ¹ ² ³); 4 to 9 stay as they are.
    QTest::newRow("cifras en glifos") << u"0123456789"_s << 2 << 3 << u"¨°ó.Ø º¹²³456789 Ø.ó°¨"_s;
    // Letters without a glyph, such as b, d and g, pass through. Both n and ñ end as ñ, one of the
    // reasons why the way back to "Tipo 1" cannot always restore the nick.
    QTest::newRow("minúsculas en glifos")
        << u"abcdefghijklmnopqrstuvwxyzñ"_s << 2 << 3 << u"¨°ó.Ø âb©dèƒghïjk£mñóÞqrš†ûvw×ÿzñ Ø.ó°¨"_s;
    // F gives the same ƒ as f, and X the same × as x, so the case of these two is lost. P and p
    // stay apart: P becomes þ and p becomes Þ.
    QTest::newRow("mayúsculas en glifos")
        << u"ABCDEFGHIJKLMNOPQRSTUVWXYZÑ"_s << 2 << 3 << u"¨°ó.Ø ÂßÇÐ€ƒGHÍJK¦MÑØþQR§TÛVW×¥ZÑ Ø.ó°¨"_s;
    // The emoji takes two UTF-16 units but has to stay whole; only the x after it is converted, to
    // ×.
    QTest::newRow("un emoji y una letra") << u"😀x"_s << 2 << 3 << u"¨°ó.Ø 😀× Ø.ó°¨"_s;
    QTest::newRow("dos emoji son dos caracteres") << u"😀😀"_s << 1 << 3 << u"¨°o.O 😀😀 O.o°¨"_s;
    // The e becomes è and the combining accent after it is left alone, so the result has è
    // followed by U+0301.
    QTest::newRow("CJK y una marca combinante") << u"日本e\u0301"_s << 2 << 3 << u"¨°ó.Ø 日本è\u0301 Ø.ó°¨"_s;
}

void TstNickRapido::crearAdorno()
{
    QFETCH(QString, nick);
    QFETCH(int, tipo);
    QFETCH(int, par);
    QFETCH(QString, previa);

    // Chosen before the nick is typed, because the click on the style takes the focus. The preview
    // is still empty, so the change of style has nothing to convert.
    if (tipo == 2)
        ElegirTipo(2);
    EscribirNick(nick);
    Sortear(static_cast<std::size_t>(par));
    // No box is expected, but the press is still watched: an unexpected one is then closed and
    // reported instead of leaving the test waiting in it.
    const Aviso aviso = VigilarAviso([&] { Pulsar(ventana_->BtnCrearAdorno); });

    QVERIFY(!aviso.visto);
    QCOMPARE(ventana_->TxtPrevAdorno2->text(), previa);
    QCOMPARE(ventana_->TxtNick->text(), nick);
    QCOMPARE(ventana_->RadBtnTipo1->isChecked(), tipo == 1);
    QCOMPARE(ventana_->RadBtnTipo2->isChecked(), tipo == 2);
    QCOMPARE(QApplication::focusWidget(), ventana_->TxtNick);
    // Both sides count UTF-16 units, not characters: for "😀x" the caret is expected at 3.
    QCOMPARE(ventana_->TxtNick->cursorPosition(), nick.size());
    QVERIFY(!ventana_->TxtNick->hasSelectedText());
}

void TstNickRapido::cursorTrasPulsar_data()
{
    QTest::addColumn<Boton>("boton");
    QTest::addColumn<bool>("entrarConTab");
    QTest::addColumn<QTestEventList>("teclas");
    QTest::addColumn<int>("cursor");

    // No keys: the caret stays where typing left it, after the four letters of "Pepe", unless the
    // row enters with Tab.
    QTestEventList nada;
    QTestEventList trasPe;
    trasPe.addKeyClick(Qt::Key_Home);
    trasPe.addKeyClick(Qt::Key_Right);
    trasPe.addKeyClick(Qt::Key_Right);
    QTestEventList alInicio;
    alInicio.addKeyClick(Qt::Key_Home);
    // Selects "pe" from 2 to 4 with the caret at its right end. The expected caret is 2, the start
    // of the selection, so the test tells it apart from the caret's own place.
    QTestEventList seleccionHaciaDelante = trasPe;
    seleccionHaciaDelante.addKeyClick(Qt::Key_Right, Qt::ShiftModifier);
    seleccionHaciaDelante.addKeyClick(Qt::Key_Right, Qt::ShiftModifier);
    // Starts at 4 and selects back to 1, so here the caret and the start of the selection are the
    // same place, 1.
    QTestEventList seleccionHaciaAtras;
    seleccionHaciaAtras.addKeyClick(Qt::Key_End);
    seleccionHaciaAtras.addKeyClick(Qt::Key_Left, Qt::ShiftModifier);
    seleccionHaciaAtras.addKeyClick(Qt::Key_Left, Qt::ShiftModifier);
    seleccionHaciaAtras.addKeyClick(Qt::Key_Left, Qt::ShiftModifier);
    QTestEventList todo;
    todo.addKeyClick(Qt::Key_A, Qt::ControlModifier);

    for (const auto& [boton, nombre] :
        {std::pair {Boton::CrearAdorno, "Crear adorno"}, std::pair {Boton::Copiar, "Copiar"}}) {
        QTest::addRow("%s, cursor al final", nombre) << boton << false << nada << 4;
        QTest::addRow("%s, cursor tras Pe", nombre) << boton << false << trasPe << 2;
        QTest::addRow("%s, cursor al principio", nombre) << boton << false << alInicio << 0;
        QTest::addRow("%s, selección hacia delante", nombre) << boton << false << seleccionHaciaDelante << 2;
        QTest::addRow("%s, selección hacia atrás", nombre) << boton << false << seleccionHaciaAtras << 1;
        QTest::addRow("%s, todo elegido con Ctrl+A", nombre) << boton << false << todo << 0;
        // Tab selects the whole nick, so the start of the selection is 0, just as after Ctrl+A.
        QTest::addRow("%s, entrando con Tab", nombre) << boton << true << nada << 0;
    }
}

// After "Crear adorno" or "Copiar" nothing in the nick is selected and the caret stands where it
// stood, or at the start of what was selected.
void TstNickRapido::cursorTrasPulsar()
{
    QFETCH(Boton, boton);
    QFETCH(bool, entrarConTab);
    QFETCH(QTestEventList, teclas);
    QFETCH(int, cursor);

    const QString nick = u"Pepe"_s;
    EscribirNick(nick);
    Sortear(3);
    // This first press makes the preview of pair 3, which the "Copiar" rows need as the text to
    // copy.
    Pulsar(ventana_->BtnCrearAdorno);
    const QString previa = u"¨°o.O Pepe O.o°¨"_s;
    QCOMPARE(ventana_->TxtPrevAdorno2->text(), previa);
    // Emptied so that the text found there at the end can only come from the press under test.
    QGuiApplication::clipboard()->clear();

    if (entrarConTab) {
        // From the control before it in the tab order; Tab selects the whole nick.
        ventana_->BtnCopiar1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(ventana_->BtnCopiar1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ventana_->TxtNick);
        QCOMPARE(ventana_->TxtNick->selectedText(), nick);
    }
    // Sent after the first press and any Tab, so the caret is set last, just before the button is
    // pressed.
    teclas.simulate(ventana_->TxtNick);

    // A different pair from the first one: "Crear adorno" must now change the preview to pair 7,
    // while "Copiar" must leave pair 3 in place.
    Sortear(7);
    QPushButton* pulsado = nullptr;
    QString previaDespues;
    switch (boton) {
    case Boton::CrearAdorno:
        pulsado = ventana_->BtnCrearAdorno;
        previaDespues = u"(¯`·._) Pepe (¯`·._)"_s;
        break;
    case Boton::Copiar:
        pulsado = ventana_->BtnCopiar2;
        previaDespues = previa;
        break;
    }
    // Stops the test if a value is added to Boton without a case above, before the null pointer is
    // clicked.
    QVERIFY2(pulsado, "a button this test does not know");
    Pulsar(pulsado);

    QCOMPARE(QApplication::focusWidget(), ventana_->TxtNick);
    QCOMPARE(ventana_->TxtNick->text(), nick);
    QVERIFY(!ventana_->TxtNick->hasSelectedText());
    QCOMPARE(ventana_->TxtNick->cursorPosition(), cursor);
    QCOMPARE(ventana_->TxtPrevAdorno2->text(), previaDespues);
    if (boton == Boton::Copiar)
        QCOMPARE(QGuiApplication::clipboard()->text(), previa);
}

void TstNickRapido::aviso_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<bool>("conPrevia");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<bool>("entrarConTab");
    QTest::addColumn<int>("cursor");

    QTest::newRow("nick vacío, previa vacía") << QString() << false << 1 << false << 0;
    QTest::newRow("nick vacío tras crear un nick") << QString() << true << 1 << false << 0;
    QTest::newRow("nick vacío en Tipo 2") << QString() << true << 2 << false << 0;
    QTest::newRow("una letra") << u"P"_s << false << 1 << false << 1;
    QTest::newRow("una letra tras crear un nick en Tipo 2") << u"P"_s << true << 2 << false << 1;
    // Tab selects the letter, yet the caret is expected at 1, after it, and not at 0 as in
    // cursorTrasPulsar. After the warning the caret goes to the end of the nick.
    QTest::newRow("una letra, elegida con Tab") << u"P"_s << true << 1 << true << 1;
    QTest::newRow("un espacio") << u" "_s << true << 1 << false << 1;
    // One character, two UTF-16 units.
    QTest::newRow("un emoji") << u"😀"_s << true << 2 << false << 2;
}

void TstNickRapido::aviso()
{
    QFETCH(QString, nick);
    QFETCH(bool, conPrevia);
    QFETCH(int, tipo);
    QFETCH(bool, entrarConTab);
    QFETCH(int, cursor);

    if (tipo == 2)
        ElegirTipo(2);
    // Makes a real preview from "Pepe" first, then empties the field with Ctrl+A and Delete and
    // types the row's nick. EscribirNick cannot be used for the second nick because it checks that
    // the field is empty.
    if (conPrevia) {
        EscribirNick(u"Pepe"_s);
        Sortear(3);
        Pulsar(ventana_->BtnCrearAdorno);
        QTest::keyClick(ventana_->TxtNick, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(ventana_->TxtNick, Qt::Key_Delete);
        Escribir(ventana_->TxtNick, nick);
    } else {
        EscribirNick(nick);
    }
    QCOMPARE(ventana_->TxtNick->text(), nick);
    if (entrarConTab) {
        ventana_->BtnCopiar1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(ventana_->BtnCopiar1, Qt::Key_Tab);
        QCOMPARE(ventana_->TxtNick->selectedText(), nick);
    }
    const QString previa = ventana_->TxtPrevAdorno2->text();
    // Confirms the setup: without a first nick the preview must be empty, with one it must not.
    QCOMPARE(previa.isEmpty(), !conPrevia);

    // Pair 5, not the 3 used above, so that a preview made anew despite the warning would differ
    // from the saved one.
    Sortear(5);
    const Aviso aviso = VigilarAviso([&] { Pulsar(ventana_->BtnCrearAdorno); });

    QVERIFY(aviso.visto);
    QCOMPARE(aviso.icono, QMessageBox::Warning);
    // Checked against the literal as well as AppName, so a change to AppName alone is noticed.
    QCOMPARE(aviso.titulo, u"Orlaveta"_s);
    QCOMPARE(aviso.titulo, ventana_->AppName);
    QCOMPARE(aviso.texto, TextoDelAviso);
    QCOMPARE(aviso.estandar, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The button is the standard Ok but has to show the Spanish label.
    QCOMPARE(aviso.botones, QStringList {u"Aceptar"_s});
    QCOMPARE(aviso.dueno, ventana_.get());
    QCOMPARE(aviso.modalidad, Qt::ApplicationModal);

    QCOMPARE(ventana_->TxtPrevAdorno2->text(), previa);
    QCOMPARE(ventana_->RadBtnTipo1->isChecked(), tipo == 1);
    QCOMPARE(ventana_->RadBtnTipo2->isChecked(), tipo == 2);
    QCOMPARE(ventana_->TxtNick->text(), nick);
    // The window remembers its focus widget even while it is not active, so this can be checked at
    // once. The application-wide focus is checked only after VolverALaVentana.
    QCOMPARE(ventana_->focusWidget(), ventana_->TxtNick);
    VolverALaVentana();
    QCOMPARE(QApplication::focusWidget(), ventana_->TxtNick);
    QVERIFY(!ventana_->TxtNick->hasSelectedText());
    QCOMPARE(ventana_->TxtNick->cursorPosition(), cursor);
}

void TstNickRapido::cambioDeEstilo_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<int>("par");
    QTest::addColumn<QString>("tipo1");
    QTest::addColumn<QString>("tipo2");
    QTest::addColumn<QString>("deVueltaATipo1");

    // The columns follow one preview through both changes: made in "Tipo 1", converted to "Tipo
    // 2", converted back.
    QTest::newRow("Pepe, ida y vuelta") << u"Pepe"_s << 3 << u"¨°o.O Pepe O.o°¨"_s << u"¨°ó.Ø þèÞè Ø.ó°¨"_s
                                        << u"¨°o.O Pepe O.o°¨"_s;
    // The whole preview is converted, adornment included. The º was in the pair from the start and
    // "Tipo 2" leaves it, but the way back reads each º as a converted 0.
    QTest::newRow("la º de un adorno vuelve como 0")
        << u"xy"_s << 4 << u"<º))))><.·´¯`·. xy .·´¯`·.><((((º>"_s << u"<º))))><.·´¯`·. ×ÿ .·´¯`·.><((((º>"_s
        << u"<0))))><.·´¯`·. xy .·´¯`·.><((((0>"_s;
    QTest::newRow("el × de un adorno vuelve como x")
        << u"ab"_s << 0 << u"×÷·.·´¯`·)» ab «(·´¯`·.·÷×"_s << u"×÷·.·´¯`·)» âb «(·´¯`·.·÷×"_s
        << u"x÷·.·´¯`·)» ab «(·´¯`·.·÷x"_s;
    // Going back, ² becomes 2, ³ becomes 3 and º becomes 0, so "~²ºº³~" ends as "~2003~".
    QTest::newRow("² ³ º vuelven como cifras")
        << u"Pepe"_s << 12 << u"~²ºº²~ Pepe ~²ºº³~"_s << u"~²ºº²~ þèÞè ~²ºº³~"_s << u"~2002~ Pepe ~2003~"_s;
    // F and X turn into ƒ and ×, which come back as f and x whatever the case was before.
    QTest::newRow("F y X vuelven en minúscula")
        << u"FX"_s << 3 << u"¨°o.O FX O.o°¨"_s << u"¨°ó.Ø ƒ× Ø.ó°¨"_s << u"¨°o.O fx O.o°¨"_s;
    // Only the u changes on the way out. On the way back all three do: ñ to n, û to u and £ to l,
    // which gives "nul".
    QTest::newRow("los glifos tecleados en el nick vuelven sencillos")
        << u"ñu£"_s << 3 << u"¨°o.O ñu£ O.o°¨"_s << u"¨°ó.Ø ñû£ Ø.ó°¨"_s << u"¨°o.O nul O.o°¨"_s;
    QTest::newRow("un emoji se queda") << u"a😀"_s << 3 << u"¨°o.O a😀 O.o°¨"_s << u"¨°ó.Ø â😀 Ø.ó°¨"_s
                                       << u"¨°o.O a😀 O.o°¨"_s;
}

void TstNickRapido::cambioDeEstilo()
{
    QFETCH(QString, nick);
    QFETCH(int, par);
    QFETCH(QString, tipo1);
    QFETCH(QString, tipo2);
    QFETCH(QString, deVueltaATipo1);

    EscribirNick(nick);
    Sortear(static_cast<std::size_t>(par));
    Pulsar(ventana_->BtnCrearAdorno);
    QCOMPARE(ventana_->TxtPrevAdorno2->text(), tipo1);
    // No button is pressed from here on: the click on the style alone converts the text already in
    // the preview.
    ElegirTipo(2);
    QCOMPARE(ventana_->TxtPrevAdorno2->text(), tipo2);
    ElegirTipo(1);
    QCOMPARE(ventana_->TxtPrevAdorno2->text(), deVueltaATipo1);
    // The nick itself is never converted.
    QCOMPARE(ventana_->TxtNick->text(), nick);
}

void TstNickRapido::mismoParEnTipo2_data()
{
    QTest::addColumn<int>("par");
    // One row for each pair, from 0 to NumeroDeAdornos - 1, so a pair added to the table is tested
    // without touching this file.
    for (int par = 0; par < static_cast<int>(orlaveta::NumeroDeAdornos); ++par)
        QTest::newRow(qPrintable(u"par %1"_s.arg(par))) << par;
}

// Made in "Tipo 2" or made in "Tipo 1" and then switched, the same pair gives the same text.
void TstNickRapido::mismoParEnTipo2()
{
    QFETCH(int, par);

    // Mixes letters with and without glyphs, letters already accented, digits, and the F and X
    // that share a glyph with their small letters.
    EscribirNick(u"Pepe Ñandú 0123 xyz FX"_s);
    Sortear(static_cast<std::size_t>(par));
    Pulsar(ventana_->BtnCrearAdorno);
    const QString enTipo1 = ventana_->TxtPrevAdorno2->text();
    ElegirTipo(2);
    const QString cambiado = ventana_->TxtPrevAdorno2->text();
    // The draw is still fixed at `par`, so this press builds the same pair again, now from the
    // nick and directly in "Tipo 2".
    Pulsar(ventana_->BtnCrearAdorno);
    QCOMPARE(ventana_->TxtPrevAdorno2->text(), cambiado);
    // These two checks keep the comparison from passing on texts that were never converted: the
    // first preview must hold the plain nick, the second its glyphs.
    QVERIFY(enTipo1.contains(u"Pepe Ñandú 0123 xyz FX"_s));
    QVERIFY(cambiado.contains(u"þèÞè Ñâñdú º¹²³ ×ÿz ƒ×"_s));
}

void TstNickRapido::estiloConPreviaVacia_data()
{
    QTest::addColumn<bool>("conTeclado");
    QTest::newRow("con el ratón") << false;
    QTest::newRow("con las flechas") << true;
}

void TstNickRapido::estiloConPreviaVacia()
{
    QFETCH(bool, conTeclado);

    EscribirNick(u"Pepe"_s);
    // Starts with 2 because "Tipo 1" is checked at the beginning; in this order each step really
    // changes the style.
    for (int tipo : {2, 1, 2, 1}) {
        if (conTeclado) {
            // The style checked now, that is, the one opposite to `tipo`. Down is sent to it and
            // moves the check to `tipo`.
            QRadioButton* marcado = tipo == 2 ? ventana_->RadBtnTipo1 : ventana_->RadBtnTipo2;
            marcado->setFocus(Qt::TabFocusReason);
            QTest::keyClick(marcado, Qt::Key_Down);
        } else {
            ElegirTipo(tipo);
        }
        QCOMPARE(ventana_->RadBtnTipo2->isChecked(), tipo == 2);
        QVERIFY(ventana_->TxtPrevAdorno2->text().isEmpty());
    }
    QCOMPARE(ventana_->TxtNick->text(), u"Pepe"_s);
}

void TstNickRapido::estiloYaElegido_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<bool>("conEspacio");

    QTest::newRow("clic otra vez en Tipo 1") << 1 << false;
    QTest::newRow("Tipo 1, Espacio en él") << 1 << true;
    QTest::newRow("clic otra vez en Tipo 2") << 2 << false;
    QTest::newRow("Tipo 2, Espacio en él") << 2 << true;
}

// Choosing the style that is already chosen converts nothing. The preview is made so that a
// conversion would show: pair 4 has an "º", which "Tipo 1" would turn into "0"; for "Tipo 2" the
// preview is given plain letters, which "Tipo 2" would turn into glyphs.
void TstNickRapido::estiloYaElegido()
{
    QFETCH(int, tipo);
    QFETCH(bool, conEspacio);

    EscribirNick(u"xy"_s);
    Sortear(4);
    Pulsar(ventana_->BtnCrearAdorno);
    QRadioButton* boton = tipo == 1 ? ventana_->RadBtnTipo1 : ventana_->RadBtnTipo2;
    if (tipo == 2) {
        ElegirTipo(2);
        // Written straight into the preview, since a nick made in "Tipo 2" would already have its
        // glyphs and a second conversion might not show.
        ventana_->TxtPrevAdorno2->setText(u"Pepe"_s);
    }
    const QString previa = ventana_->TxtPrevAdorno2->text();

    // Done twice, so that a second choice in a row is covered as well as the first.
    for (int vez = 0; vez < 2; ++vez) {
        if (conEspacio) {
            boton->setFocus(Qt::TabFocusReason);
            QTest::keyClick(boton, Qt::Key_Space);
        } else {
            QTest::mouseClick(boton, Qt::LeftButton);
        }
        QVERIFY(boton->isChecked());
        QCOMPARE(ventana_->TxtPrevAdorno2->text(), previa);
    }
}

void TstNickRapido::flechas_data()
{
    QTest::addColumn<int>("desde");
    QTest::addColumn<Qt::Key>("tecla");
    QTest::addColumn<int>("hasta");

    // With only two styles, all four arrows lead to the other one, going round at the ends.
    for (const auto& [tecla, nombre] : {std::pair {Qt::Key_Right, "derecha"}, std::pair {Qt::Key_Down, "abajo"},
             std::pair {Qt::Key_Left, "izquierda"}, std::pair {Qt::Key_Up, "arriba"}}) {
        QTest::addRow("Tipo 1, flecha %s", nombre) << 1 << tecla << 2;
        QTest::addRow("Tipo 2, flecha %s", nombre) << 2 << tecla << 1;
    }
}

// An arrow key moves the check (and the focus) to the other style, which converts the preview.
void TstNickRapido::flechas()
{
    QFETCH(int, desde);
    QFETCH(Qt::Key, tecla);
    QFETCH(int, hasta);

    EscribirNick(u"Pepe"_s);
    Sortear(3);
    Pulsar(ventana_->BtnCrearAdorno);
    // When `desde` is 1 this style is already checked, and the click only gives it the focus,
    // leaving the preview as it was. When it is 2 the click also converts the preview.
    ElegirTipo(desde);
    QRadioButton* origen = desde == 1 ? ventana_->RadBtnTipo1 : ventana_->RadBtnTipo2;
    QRadioButton* destino = hasta == 1 ? ventana_->RadBtnTipo1 : ventana_->RadBtnTipo2;
    QCOMPARE(QApplication::focusWidget(), origen);

    QTest::keyClick(origen, tecla);

    QVERIFY(destino->isChecked());
    QVERIFY(!origen->isChecked());
    QCOMPARE(QApplication::focusWidget(), destino);
    // Pair 3 with "Pepe" comes back from "Tipo 2" unchanged, so the same two texts serve for both
    // directions.
    QCOMPARE(ventana_->TxtPrevAdorno2->text(), hasta == 1 ? u"¨°o.O Pepe O.o°¨"_s : u"¨°ó.Ø þèÞè Ø.ó°¨"_s);
}

void TstNickRapido::paradaDeTab_data()
{
    QTest::addColumn<QList<PasoDeEstilo>>("pasos");
    QTest::addColumn<int>("parada");

    using enum PasoDeEstilo;
    QTest::newRow("al empezar") << QList<PasoDeEstilo> {} << 1;
    QTest::newRow("clic en Tipo 2") << QList {ClicTipo2} << 2;
    QTest::newRow("clic en Tipo 2 y luego en Tipo 1") << QList {ClicTipo2, ClicTipo1} << 1;
    // The click on "Tipo 1" changes no check but gives it the focus, which the arrow step needs,
    // as the key goes to whatever has the focus.
    QTest::newRow("flecha desde Tipo 1") << QList {ClicTipo1, Flecha} << 2;
    QTest::newRow("flecha de ida y vuelta") << QList {ClicTipo1, Flecha, Flecha} << 1;
    QTest::newRow("Tipo 2 con el foco, Tipo 1 marcado con flecha") << QList {ClicTipo2, Flecha} << 1;
    // Tab takes the focus out of the styles without moving the check, so "Tipo 2" is still the
    // stop.
    QTest::newRow("clic en Tipo 2, foco fuera con Tab") << QList {ClicTipo2, Tab} << 2;
    // The press gives Tipo 2 the focus, the release away from it checks nothing.
    QTest::newRow("Tipo 2 pulsado, soltado fuera") << QList {PulsarTipo2YSoltarFuera} << 1;
    // "Tipo 1" ends with the focus and "Tipo 2" with the check; the tab stop has to follow the
    // check.
    QTest::newRow("Tipo 1 pulsado, soltado fuera") << QList {ClicTipo2, PulsarTipo1YSoltarFuera} << 2;
}

// The two styles are one tab stop, at the checked one, from either side.
void TstNickRapido::paradaDeTab()
{
    QFETCH(QList<PasoDeEstilo>, pasos);
    QFETCH(int, parada);

    // The press gives the button the focus; the release away from it checks nothing.
    const auto pulsarYSoltarFuera = [](QRadioButton* boton) {
        const bool marcado = boton->isChecked();
        QTest::mousePress(boton, Qt::LeftButton, {}, boton->rect().center());
        QCOMPARE(QApplication::focusWidget(), boton);
        // The point is relative to the button, so it lies up and to the left of it, outside its
        // area.
        QTest::mouseRelease(boton, Qt::LeftButton, {}, QPoint(-20, -20));
        QCOMPARE(boton->isChecked(), marcado);
    };
    for (const PasoDeEstilo paso : pasos) {
        // Read anew for each step, because the step before may have moved the focus.
        QWidget* foco = QApplication::focusWidget();
        // Each known step leaves through `continue`, so only a value without a case reaches the
        // QFAIL below.
        switch (paso) {
        case PasoDeEstilo::ClicTipo1:
            ElegirTipo(1);
            continue;
        case PasoDeEstilo::ClicTipo2:
            ElegirTipo(2);
            continue;
        case PasoDeEstilo::Flecha:
            QTest::keyClick(foco, Qt::Key_Right);
            continue;
        case PasoDeEstilo::Tab:
            QTest::keyClick(foco, Qt::Key_Tab);
            continue;
        case PasoDeEstilo::PulsarTipo1YSoltarFuera:
            pulsarYSoltarFuera(ventana_->RadBtnTipo1);
            continue;
        case PasoDeEstilo::PulsarTipo2YSoltarFuera:
            pulsarYSoltarFuera(ventana_->RadBtnTipo2);
            continue;
        }
        QFAIL(qPrintable(u"a step this test does not know: %1"_s.arg(int(paso))));
    }
    // A check that fails inside the lambda or ElegirTipo returns only from there, so the steps
    // would go on. This ends the test before it builds on a failed step.
    if (QTest::currentTestFailed())
        return;
    QRadioButton* esperado = parada == 1 ? ventana_->RadBtnTipo1 : ventana_->RadBtnTipo2;
    QVERIFY(esperado->isChecked());

    // Whatever the steps left focused, the walk with Tab starts from the nick.
    QTest::mouseClick(ventana_->TxtNick, Qt::LeftButton);
    const QList<QWidget*> adelante = {
        ventana_->BtnRetroceder2, ventana_->BtnBorrar2, esperado, ventana_->TxtPrevAdorno2, ventana_->BtnCrearAdorno};
    // The list holds only the checked style. If the other one were a stop too, the focus would
    // land on it and the comparison would fail.
    for (QWidget* siguiente : adelante) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), siguiente);
    }
    // Tab into the preview selected its whole text, as into the nick.
    const QList<QWidget*> atras = {ventana_->TxtPrevAdorno2, esperado, ventana_->BtnBorrar2};
    // Goes on from "Crear adorno", where the forward walk ended, and comes to the styles from the
    // other side.
    for (QWidget* anterior : atras) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), anterior);
    }
    // Walking through with Tab must not have moved the check.
    QVERIFY(esperado->isChecked());
}

void TstNickRapido::intro_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QTestEventList>("tecla");

    QTestEventList intro;
    intro.addKeyClick(Qt::Key_Return);
    QTestEventList introNumerico;
    // The keypad Enter is a different key code from Return and carries its own modifier, so it is
    // tested apart.
    introNumerico.addKeyClick(Qt::Key_Enter, Qt::KeypadModifier);
    for (const QString& nick : {u"Pepe"_s, u"P"_s, QString()}) {
        const QString caso = nick.isEmpty() ? u"nick vacío"_s : nick;
        QTest::addRow("%s, Intro", qPrintable(caso)) << nick << intro;
        QTest::addRow("%s, Intro del teclado numérico", qPrintable(caso)) << nick << introNumerico;
    }
}

// Enter in the nick does nothing at all: no nick made, no warning, nothing typed.
void TstNickRapido::intro()
{
    QFETCH(QString, nick);
    QFETCH(QTestEventList, tecla);

    EscribirNick(nick);
    // Away from the end where possible: 2 for "Pepe", 0 for "P" and for the empty nick. A caret
    // that jumps to the end would then show.
    ventana_->TxtNick->setCursorPosition(static_cast<int>(nick.size() / 2));
    const int cursor = ventana_->TxtNick->cursorPosition();
    // The spies are set up after the nick is typed and the caret placed, so they count only what
    // Enter causes.
    QSignalSpy enviado(ventana_->TxtNick, &QLineEdit::returnPressed);
    QSignalSpy terminado(ventana_->TxtNick, &QLineEdit::editingFinished);
    QSignalSpy pulsado(ventana_->BtnCrearAdorno, &QPushButton::clicked);

    const Aviso aviso = VigilarAviso([&] {
        tecla.simulate(ventana_->TxtNick);
        // Gives anything that the key may have put off to the event loop time to happen before the
        // checks.
        QTest::qWait(50);
    });

    QVERIFY(!aviso.visto);
    QCOMPARE(ventana_->TxtNick->text(), nick);
    QCOMPARE(ventana_->TxtNick->cursorPosition(), cursor);
    QVERIFY(ventana_->TxtPrevAdorno2->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), ventana_->TxtNick);
    // QLineEdit sends returnPressed and editingFinished on Enter by itself, so zero for both means
    // that the key does not get as far as its usual handling.
    QCOMPARE(enviado.count(), 0);
    QCOMPARE(terminado.count(), 0);
    QCOMPARE(pulsado.count(), 0);
}

void TstNickRapido::pegarVariasLineas_data()
{
    QTest::addColumn<QString>("antes");
    QTest::addColumn<int>("inicio");
    QTest::addColumn<int>("largo");
    QTest::addColumn<QString>("pegado");
    QTest::addColumn<QString>("despues");
    QTest::addColumn<int>("cursor");

    // Only the text before the first line break is pasted. The caret ends after it, counted in
    // UTF-16 units.
    QTest::newRow("LF") << QString() << 0 << 0 << u"uno\ndos\ntres"_s << u"uno"_s << 3;
    QTest::newRow("CR LF") << QString() << 0 << 0 << u"uno\r\ndos"_s << u"uno"_s << 3;
    QTest::newRow("CR") << QString() << 0 << 0 << u"uno\rdos"_s << u"uno"_s << 3;
    QTest::newRow("separador de párrafo") << QString() << 0 << 0 << u"uno\u2029dos"_s << u"uno"_s << 3;
    QTest::newRow("separador de línea") << QString() << 0 << 0 << u"uno\u2028dos"_s << u"uno"_s << 3;
    QTest::newRow("salto de línea al final") << QString() << 0 << 0 << u"Pepe\n"_s << u"Pepe"_s << 4;
    QTest::newRow("en medio") << u"AB"_s << 1 << 0 << u"uno\ndos"_s << u"AunoB"_s << 4;
    // Nothing stands before the break, so nothing is inserted and the caret stays at 2.
    QTest::newRow("empezando con un salto de línea") << u"AB"_s << 2 << 0 << u"\ndos"_s << u"AB"_s << 2;
    // "ep" is replaced by "x😀", which is three units long, so the caret goes from 1 to 4.
    QTest::newRow("sobre una selección") << u"Pepe"_s << 1 << 2 << u"x😀\ny"_s << u"Px😀e"_s << 4;
    QTest::newRow("una línea queda entera") << u"AB"_s << 1 << 0 << u"uno dos"_s << u"Auno dosB"_s << 8;
}

void TstNickRapido::pegarVariasLineas()
{
    QFETCH(QString, antes);
    QFETCH(int, inicio);
    QFETCH(int, largo);
    QFETCH(QString, pegado);
    QFETCH(QString, despues);
    QFETCH(int, cursor);

    EscribirNick(antes);
    // A length of 0 in the data means a plain caret at `inicio`; otherwise the paste has to
    // replace the selection.
    if (largo == 0)
        ventana_->TxtNick->setCursorPosition(inicio);
    else
        ventana_->TxtNick->setSelection(inicio, largo);
    QGuiApplication::clipboard()->setText(pegado);
    QTest::keyClick(ventana_->TxtNick, Qt::Key_V, Qt::ControlModifier);

    QCOMPARE(ventana_->TxtNick->text(), despues);
    QCOMPARE(ventana_->TxtNick->cursorPosition(), cursor);
}

void TstNickRapido::nickLargo_data()
{
    QTest::addColumn<int>("tipo");
    QTest::newRow("Tipo 1") << 1;
    QTest::newRow("Tipo 2") << 2;
}

// A nick of 100,000 characters is pasted, decorated and copied whole.
void TstNickRapido::nickLargo()
{
    QFETCH(int, tipo);

    // "Pep😀" is four characters but five UTF-16 units, so the nick has 100,000 characters and
    // 125,000 units.
    const QString nick = u"Pep😀"_s.repeated(25000);
    QCOMPARE(CaracteresHasta(nick, nick.size()), std::size_t {100000});
    if (tipo == 2)
        ElegirTipo(2);
    QTest::mouseClick(ventana_->TxtNick, Qt::LeftButton);
    QGuiApplication::clipboard()->setText(nick);
    QTest::keyClick(ventana_->TxtNick, Qt::Key_V, Qt::ControlModifier);
    // QLineEdit by default holds no more than 32,767 units, so this fails if the field cuts the
    // paste. Sizes are compared first and the texts with ==, because a failed QCOMPARE would try
    // to print the long strings.
    QCOMPARE(ventana_->TxtNick->text().size(), nick.size());
    QVERIFY(ventana_->TxtNick->text() == nick);

    Sortear(3);
    Pulsar(ventana_->BtnCrearAdorno);
    // In "Tipo 2" each "Pep😀" becomes "þèÞ😀": P to þ, e to è, p to Þ, with the emoji left whole.
    // The size stays the same.
    const QString esperado
        = tipo == 1 ? u"¨°o.O "_s + nick + u" O.o°¨"_s : u"¨°ó.Ø "_s + u"þèÞ😀"_s.repeated(25000) + u" Ø.ó°¨"_s;
    QCOMPARE(ventana_->TxtPrevAdorno2->text().size(), esperado.size());
    QVERIFY(ventana_->TxtPrevAdorno2->text() == esperado);

    QGuiApplication::clipboard()->clear();
    Pulsar(ventana_->BtnCopiar2);
    const QString copiado = QGuiApplication::clipboard()->text();
    QCOMPARE(copiado.size(), esperado.size());
    QVERIFY(copiado == esperado);
    QCOMPARE(ventana_->TxtNick->cursorPosition(), nick.size());
}

void TstNickRapido::clicEnCampo_data()
{
    QTest::addColumn<bool>("enLaPrevia");
    QTest::addColumn<bool>("alFinal");

    QTest::newRow("nick, al principio") << false << false;
    QTest::newRow("nick, pasado el final") << false << true;
    QTest::newRow("previa, al principio") << true << false;
    QTest::newRow("previa, pasado el final") << true << true;
}

// A click into a field from another control places the caret and selects nothing.
void TstNickRapido::clicEnCampo()
{
    QFETCH(bool, enLaPrevia);
    QFETCH(bool, alFinal);

    EscribirNick(u"Pepe"_s);
    Sortear(3);
    Pulsar(ventana_->BtnCrearAdorno);
    // Moves the focus away from the panel, since the nick has it after the press. The click goes
    // to the viewport, which receives the mouse in a scrolling widget, while the focus belongs to
    // the memo itself.
    QTest::mouseClick(ventana_->MemoPrevAdorno1->viewport(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), ventana_->MemoPrevAdorno1);

    CampoTexto* campo = enLaPrevia ? ventana_->TxtPrevAdorno2 : ventana_->TxtNick;
    // Three pixels inside the left or right edge, at half the height. The right one lies beyond
    // the text, so the caret should go to its end.
    const QPoint punto(alFinal ? campo->width() - 3 : 3, campo->height() / 2);
    QTest::mouseClick(campo, Qt::LeftButton, {}, punto);

    QCOMPARE(QApplication::focusWidget(), campo);
    QVERIFY(!campo->hasSelectedText());
    // At the end this is 4 for the nick and 16 for the preview "¨°o.O Pepe O.o°¨".
    QCOMPARE(campo->cursorPosition(), alFinal ? campo->text().size() : 0);
}

// With the real draw each press draws anew: ten presses do not all give one pair, and each
// result is the nick between one of the pairs.
void TstNickRapido::sorteoEnCadaPulsacion()
{
    EscribirNick(u"Pepe"_s);
    QSet<QString> posibles;
    // "Tipo 1" is still checked, so the expected texts hold the nick in plain letters.
    for (std::size_t par = 0; par < orlaveta::NumeroDeAdornos; ++par)
        posibles.insert(AQString(orlaveta::ComponerNick(par, U"Pepe")));
    QSet<QString> vistos;
    // Sortear is not called in this test, so the window keeps the draw it was built with.
    for (int vez = 0; vez < 10; ++vez) {
        Pulsar(ventana_->BtnCrearAdorno);
        const QString previa = ventana_->TxtPrevAdorno2->text();
        QVERIFY2(posibles.contains(previa), qPrintable(previa));
        vistos.insert(previa);
    }
    // Asks for two different results only, because pairs may repeat. With 50 equally likely pairs,
    // ten equal draws would come about once in 50 to the ninth power.
    QVERIFY(vistos.size() >= 2);
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in this .cpp and
// not in a header.
ORLAVETA_TEST_MAIN(TstNickRapido)

#include "tst_nickrapido.moc"
