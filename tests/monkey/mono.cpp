// A monkey on the real main window, offscreen: random clicks on every control, typing, editing
// keys, pastes of hostile and of long texts, style switches, the menus, the warning and the About
// box (each closed again by the monkey). After every event it checks what must always hold: every
// field holds well-formed text, the single-line fields hold no line break, no caret or selection
// edge stands inside a character, one style is selected, the quick preview is empty or the nick
// decorated when "Crear adorno" was last pressed, in one of the two styles, and nothing changes
// behind a modal box.
//
//   orlaveta_mono [--eventos N] [--semilla S]   (or MONO_EVENTOS, MONO_SEMILLA; 100,000 events by
//                                               default)
//
// The seed is printed first; running with it again replays the run, as far as Qt's own timers
// (a menu's delay, a triple click) fall the same way. Every action is a row of a table, with its
// weight beside it; the run ends with how often each one was drawn.

#include "About.h"
#include "Adornos.h"
#include "Campos.h"
#include "Unit1.h"

#include "Comun.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr long long EventosPorDefecto = 100000;
// A modal box the monkey has not closed after this many events of its own is closed for it.
constexpr int PasosMaximosEnUnaCaja = 40;
constexpr std::size_t EventosEnElHistorial = 40;

// ---------------------------------------------------------------------------------------------
// Text, checked without the program's own helpers.

bool EsSaltoDeLinea(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The offset of the first UTF-16 unit that is half of no pair, or -1.
qsizetype SustitutoSuelto(QStringView texto)
{
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            ++i;
        else if (texto[i].isSurrogate())
            return i;
    }
    return -1;
}

// True when offset `pos` falls between the two halves of one character.
bool PartePar(QStringView texto, qsizetype pos)
{
    return pos > 0 && pos < texto.size() && texto[pos - 1].isHighSurrogate() && texto[pos].isLowSurrogate();
}

orlaveta::Texto ACaracteres(QStringView texto)
{
    orlaveta::Texto caracteres;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
            caracteres.push_back(QChar::surrogateToUcs4(texto[i], texto[i + 1]));
            ++i;
        } else {
            caracteres.push_back(texto[i].unicode());
        }
    }
    return caracteres;
}

// Not QString::fromUcs4, which drops a leading U+FEFF as a byte order mark.
QString DeCaracteres(const orlaveta::Texto& caracteres)
{
    QString texto;
    texto.reserve(static_cast<qsizetype>(caracteres.size()));
    for (const char32_t c : caracteres)
        texto += QChar::fromUcs4(c);
    return texto;
}

QString Corto(const QString& texto)
{
    QString corto;
    const qsizetype limite = 60;
    for (qsizetype i = 0; i < texto.size() && i < limite; ++i) {
        const char16_t u = texto[i].unicode();
        corto += (u < 0x20 || (u >= 0x7F && u < 0xA0) || texto[i].isSurrogate() || u == 0x2028 || u == 0x2029)
            ? u"\\u%1"_s.arg(u, 4, 16, QLatin1Char('0'))
            : QString(texto[i]);
    }
    if (texto.size() > limite)
        corto += u"... (%1 units)"_s.arg(texto.size());
    return corto;
}

// ---------------------------------------------------------------------------------------------
// What the monkey types and pastes.

// One thing the monkey can do, with its weight: how often it is drawn, out of the sum of the
// weights of its table. A weight of 0 would be an action that never runs, and fails to compile.
template <class Hacer> struct Accion {
    consteval Accion(int peso_, const char* nombre_, Hacer hacer_)
        : peso(peso_)
        , nombre(nombre_)
        , hacer(hacer_)
    {
        if (peso <= 0)
            throw "every action of the monkey has a weight above 0";
    }

    int peso;
    const char* nombre;
    Hacer hacer;
};

class Azar {
public:
    explicit Azar(std::uint64_t semilla)
        : generador_(semilla)
    {
    }

    // From 0 to n - 1.
    std::size_t Entero(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(generador_); }
    int Entre(int desde, int hasta) { return std::uniform_int_distribution<int>(desde, hasta)(generador_); }
    bool Probabilidad(double p) { return std::bernoulli_distribution(p)(generador_); }
    template <class Lista> const auto& Elegir(const Lista& lista) { return lista[Entero(std::size(lista))]; }
    // A row of a table of actions, drawn by the rows' weights.
    template <class Hacer, std::size_t N> const Accion<Hacer>& Ponderado(const std::array<Accion<Hacer>, N>& tabla)
    {
        std::array<int, N> pesos {};
        std::transform(tabla.begin(), tabla.end(), pesos.begin(), [](const Accion<Hacer>& a) { return a.peso; });
        return tabla[std::discrete_distribution<std::size_t>(pesos.begin(), pesos.end())(generador_)];
    }

private:
    std::mt19937_64 generador_;
};

// Characters one key can produce: every one a whole character.
const std::vector<QString>& Tecleables()
{
    static const std::vector<QString> lista = [] {
        std::vector<QString> l;
        for (char16_t c = 0x20; c < 0x7F; ++c)
            l.push_back(QString(QChar(c)));
        // The glyphs of the style tables and the ornaments.
        for (const QString& s : {u"ñÑºª¹²³€ƒ†×ÿ¥§š£¦ÞþØóûÛâÂßÇ©ÐèïÍ·´¯`°¨«»¤•–—…‹›ˆ˜"_s})
            for (const QChar c : s)
                l.push_back(QString(c));
        for (const char32_t c : {U'\U0001F600', U'\U0001F44D', U'\U0001F3FD', U'\U0001F1EA', U'\U0001F1F8',
                 U'\U0001D400', U'\U00020000', U'\U0010FFFD', U'\u0301', U'\u0308', U'\u20DD', U'\u05D0', U'\u05E9',
                 U'\u0627', U'\u0644', U'\u200F', U'\u200E', U'\u202E', U'\u2067', U'\u2069', U'\u200D', U'\u200B',
                 U'\uFE0F', U'\uFEFF', U'\u00A0', U'\u00AD', U'\u4E2D', U'\u0915', U'\u094D', U'\u0E01', U'\uFFFC',
                 U'\uFFFD', U'\uFFFE', U'\uFFFF', U'\U0001F469'})
            l.push_back(QStringView(QChar::fromUcs4(c)).toString());
        return l;
    }();
    return lista;
}

// Hostile clipboard contents.
const std::vector<QString>& TextosFijos()
{
    static const std::vector<QString> lista = {
        u"Pepe"_s,
        u"a"_s,
        u"  "_s,
        u"😀🎉 fiesta 👍\U0001F3FD"_s,
        u"👩\u200D👩\u200D👧"_s,
        u"🇪🇸❤\uFE0F"_s,
        u"e\u0301\u0302\u0303 n\u0303 Z\u0351\u0357\u0369\u0336"_s,
        u"שלום עולם abc"_s,
        u"مرحبا \u202E reversed \u202C"_s,
        u"\u2067isolate\u2069\u200F"_s,
        u"a"_s + QChar(u'\0') + u"b"_s + QChar(u'\0'),
        QString(QChar(u'\0')),
        U({0x01, 0x02, 0x07, 0x08, 0x09, 0x0B, 0x0C, 0x1B, 0x7F, 0x85, 0x9F}),
        u"uno\r\ndos\r\ntres"_s,
        u"\r\n"_s,
        u"uno\rdos"_s,
        u"\rdos"_s,
        u"uno\ndos\n"_s,
        u"\n\n\n"_s,
        U({u'u', 0x2028, u'd'}),
        U({u'u', 0x2029, u'd', 0x2029}),
        U({0x2028}),
        U({u'x', 0xD800}),
        U({0xDC00, u'x'}),
        U({0xD83D}),
        U({0xDE00}),
        U({0xDE00, 0xD83D}),
        U({u'a', 0xD83D, 0xD83D, 0xDE00, u'b'}),
        U({0xD800, u'\n', 0xDC00}),
        U({0xFEFF, u'B', u'O', u'M'}),
        U({0xFFFE, 0xFFFF, 0xFFFD, 0xFFFC, 0xDBFF, 0xDFFF}),
        u"\u00A0nbsp\u00AD\u200B"_s,
        u"¨°o.O Pepe O.o°¨"_s,
        u"¨°ó.Ø þèÞè Ø.ó°¨"_s,
        u"\t\ttabs\t"_s,
        u"FfXxEe0123456789"_s,
    };
    return lista;
}

// A character from one of a few blocks: scripts of both directions, marks, controls, private use,
// noncharacters and the planes beyond the first. A few, because every script on screen loads
// fallback fonts of its own, and a run through all of Unicode would spend its time loading fonts.
char32_t CaracterAlAzar(Azar& azar)
{
    static const std::array<std::pair<char32_t, char32_t>, 26> bloques = {{
        {0x0020, 0x007E},
        {0x0080, 0x009F},
        {0x00A0, 0x017F},
        {0x0300, 0x036F},
        {0x0370, 0x03FF},
        {0x0400, 0x04FF},
        {0x0590, 0x05FF},
        {0x0600, 0x06FF},
        {0x0900, 0x097F},
        {0x0E00, 0x0E7F},
        {0x2000, 0x206F},
        {0x20A0, 0x20CF},
        {0x2190, 0x21FF},
        {0x2500, 0x257F},
        {0x4E00, 0x4EFF},
        {0xAC00, 0xACFF},
        {0xE000, 0xE0FF},
        {0xFE00, 0xFE0F},
        {0xFFF0, 0xFFFF},
        {0x1D400, 0x1D4FF},
        {0x1F300, 0x1F64F},
        {0x1F900, 0x1F9FF},
        {0x30000, 0x3004F},
        {0xE0000, 0xE007F},
        {0xF0000, 0xF00FF},
        {0x10FFF0, 0x10FFFF},
    }};
    const auto& [desde, hasta] = azar.Elegir(bloques);
    return static_cast<char32_t>(azar.Entre(static_cast<int>(desde), static_cast<int>(hasta)));
}

// UTF-16 units at random: lone halves, pairs the wrong way round, line breaks, NUL.
QString UnidadesAlAzar(Azar& azar)
{
    QString texto;
    const int unidades = azar.Entre(1, 40);
    for (int i = 0; i < unidades; ++i) {
        switch (azar.Entero(6)) {
        case 0:
            texto += QChar(static_cast<char16_t>(azar.Entre(0xD800, 0xDFFF)));
            break;
        case 1:
            texto += QChar(static_cast<char16_t>(azar.Entre(0, 0x1F)));
            break;
        case 2:
            texto += QChar(static_cast<char16_t>(azar.Entre(0x20, 0x7E)));
            break;
        default:
            texto += QChar::fromUcs4(CaracterAlAzar(azar));
            break;
        }
    }
    return texto;
}

QString CaracteresAlAzar(Azar& azar)
{
    QString texto;
    for (int i = azar.Entre(1, 30); i > 0; --i)
        texto += QChar::fromUcs4(CaracterAlAzar(azar));
    return texto;
}

QString VariasLineas(Azar& azar)
{
    static const std::array<QString, 5> saltos
        = {u"\n"_s, u"\r\n"_s, u"\r"_s, QString(QChar::LineSeparator), QString(QChar::ParagraphSeparator)};
    QString texto;
    const int trozos = azar.Entre(2, 5);
    for (int i = 0; i < trozos; ++i) {
        if (i > 0)
            texto += azar.Elegir(saltos);
        texto += azar.Elegir(TextosFijos());
    }
    return texto;
}

// Characters as one key after another types them, a few thousand.
QString TextoLargo(Azar& azar)
{
    QString texto;
    const int caracteres = azar.Entre(1000, 8000);
    for (int i = 0; i < caracteres; ++i)
        texto += azar.Elegir(Tecleables());
    return texto;
}

// The long text is drawn seldom: a few thousand characters on screen, laid out again at every
// edit, cost as much as hundreds of other events.
constexpr std::array<Accion<QString (*)(Azar&)>, 5> Textos = {{
    {80, "text: a hostile text", [](Azar& azar) { return azar.Elegir(TextosFijos()); }},
    {30, "text: UTF-16 units at random", UnidadesAlAzar},
    {30, "text: whole characters at random", CaracteresAlAzar},
    {24, "text: hostile texts over several lines", VariasLineas},
    {1, "text: a long typed text", TextoLargo},
}};

// ---------------------------------------------------------------------------------------------

struct Estado {
    QString nick;
    QString previa;
    QString memo;
    bool tipo2 = false;

    bool operator==(const Estado&) const = default;
};

// The decorated nick as "Crear adorno" made it, and what the style switches can turn it into:
// Tipo 2 converts it, Tipo 1 converts that back (not always to where it started).
struct NickCreado {
    QString creado;
    QString tipo2;
    QString tipo1;
};

class Mono : public QObject {
public:
    Mono(TFrmPrincipal& ventana, std::uint64_t semilla, long long eventos)
        : ventana_(ventana)
        , azar_(semilla)
        , objetivo_(eventos)
    {
        // The draw comes from the seed, so that a run replays; the nick is read at the moment of
        // the draw, the one "Crear adorno" is decorating.
        ventana_.Sorteo = [this] {
            const std::size_t par = azar_.Entero(orlaveta::NumeroDeAdornos);
            const orlaveta::Texto nick = ACaracteres(ventana_.TxtNick->text());
            const orlaveta::Texto creado = orlaveta::ComponerNick(par, nick);
            const orlaveta::Texto tipo2 = orlaveta::ConvertirATipo2(creado);
            nickCreado_ = NickCreado {
                DeCaracteres(creado), DeCaracteres(tipo2), DeCaracteres(orlaveta::ConvertirATipo1(tipo2))};
            ++cuenta_["nicks decorated"];
            return par;
        };
        connect(ventana_.BtnBorrar2, &QPushButton::clicked, this, [this] { nickCreado_.reset(); });

        controles_ = {
            {"Label1", ventana_.Label1},
            {"MemoPrevAdorno1", ventana_.MemoPrevAdorno1},
            {"BtnRetroceder1", ventana_.BtnRetroceder1},
            {"BtnBorrar1", ventana_.BtnBorrar1},
            {"ListBox1", ventana_.ListBox1},
            {"ListBox2", ventana_.ListBox2},
            {"ListBox3", ventana_.ListBox3},
            {"ListBox4", ventana_.ListBox4},
            {"BtnCopiar1", ventana_.BtnCopiar1},
            {"Label2", ventana_.Label2},
            {"TxtNick", ventana_.TxtNick},
            {"BtnRetroceder2", ventana_.BtnRetroceder2},
            {"BtnBorrar2", ventana_.BtnBorrar2},
            {"Label3", ventana_.Label3},
            {"RadBtnTipo1", ventana_.RadBtnTipo1},
            {"RadBtnTipo2", ventana_.RadBtnTipo2},
            {"TxtPrevAdorno2", ventana_.TxtPrevAdorno2},
            {"BtnCrearAdorno", ventana_.BtnCrearAdorno},
            {"BtnCopiar2", ventana_.BtnCopiar2},
            {"GroupBox1", ventana_.GroupBox1},
            {"GroupBox2", ventana_.GroupBox2},
            {"MainMenu1", ventana_.MainMenu1},
        };

        // Modal boxes run their own event loop inside the handler that opened them; this timer
        // is how the monkey goes on acting while one is open.
        auto* reloj = new QTimer(this);
        connect(reloj, &QTimer::timeout, this, &Mono::DentroDeUnBucle);
        reloj->start(0);
    }

    void Correr()
    {
        while (hechos_ < objetivo_) {
            Paso();
            if (!ventana_.isVisible()) {
                // "Salir" (or the window's close) ended the program; the monkey starts it again
                // with the same window, as a new run would.
                ++cuenta_["window closed and shown again"];
                ventana_.show();
                ventana_.activateWindow();
                QCoreApplication::processEvents();
            }
        }
        // Leave no menu open behind.
        while (QWidget* emergente = QApplication::activePopupWidget())
            emergente->close();
        QCoreApplication::processEvents();
        Comprobar();
    }

    const std::map<std::string, long long>& Cuenta() const { return cuenta_; }
    const std::map<std::string_view, long long>& Acciones() const { return acciones_; }
    long long Hechos() const { return hechos_; }
    qsizetype MayorNick() const { return mayorNick_; }
    qsizetype MayorMemo() const { return mayorMemo_; }

private:
    // One event, at whatever takes the input now: an open menu, a modal box, or the main window.
    void Paso()
    {
        nivelesDePaso_.push_back(QThread::currentThread()->loopLevel());
        if (QWidget* emergente = QApplication::activePopupWidget())
            PasoEnMenu(emergente);
        else if (QWidget* modal = QApplication::activeModalWidget())
            PasoEnCaja(modal);
        else
            PasoEnVentana();
        if (nivelesDePaso_.size() == 1 && --rafaga_ <= 0) {
            // Keys come in bursts, as from a quick hand: Qt runs what they posted (the repaint
            // among it, for all of them at once) when the burst is over. QTest lets it run after
            // every mouse event.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            rafaga_ = azar_.Entre(1, 12);
        }
        nivelesDePaso_.pop_back();
        ++hechos_;
        Comprobar();
    }

    // Runs from the timer: when a step is waiting inside a modal box's event loop, act in the box.
    void DentroDeUnBucle()
    {
        if (nivelesDePaso_.empty() || QThread::currentThread()->loopLevel() <= nivelesDePaso_.back())
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && !QApplication::activePopupWidget())
            return;
        if (hechos_ >= objetivo_ && modal) {
            // The run is over: close the box so that the handler that opened it can return.
            modal->close();
            return;
        }
        Paso();
    }

    void Anotar(QString evento)
    {
        historial_.push_back(QString::number(hechos_) + u' ' + evento);
        if (historial_.size() > EventosEnElHistorial)
            historial_.pop_front();
    }

    // Draws a row of `tabla`, counts it and does it.
    template <class Hacer, std::size_t N, class... Argumentos>
    auto HacerUna(const std::array<Accion<Hacer>, N>& tabla, Argumentos&&... argumentos)
    {
        const Accion<Hacer>& accion = azar_.Ponderado(tabla);
        ++acciones_[accion.nombre];
        return accion.hacer(std::forward<Argumentos>(argumentos)...);
    }

    // -----------------------------------------------------------------------------------------

    void PasoEnVentana()
    {
        static constexpr std::array<Accion<void (*)(Mono&)>, 15> acciones = {{
            {26, "window: a click on a control", [](Mono& m) { m.ClicEnUnControl(Qt::LeftButton); }},
            {6, "window: a click on a palette entry", [](Mono& m) { m.ClicEnUnaPaleta(); }},
            // Context menus.
            {2, "window: the right or middle button on a control",
                [](Mono& m) { m.ClicEnUnControl(m.azar_.Probabilidad(0.8) ? Qt::RightButton : Qt::MiddleButton); }},
            {2, "window: a double click on a control", [](Mono& m) { m.DobleClic(); }},
            {2, "window: a drag across a field", [](Mono& m) { m.Arrastre(); }},
            {2, "window: the wheel over a list or the composer's preview", [](Mono& m) { m.Rueda(); }},
            {18, "window: typing", [](Mono& m) { m.Teclear(); }},
            {22, "window: an editing key", [](Mono& m) { m.TeclaDeEdicion(); }},
            {10, "window: a paste", [](Mono& m) { m.Pegar(); }},
            {3, "window: a style switch", [](Mono& m) { m.CambioDeEstilo(); }},
            // With whatever nick there is: too short opens the warning.
            {3, "window: Crear adorno",
                [](Mono& m) { m.Clic(m.ventana_.BtnCrearAdorno, "BtnCrearAdorno", Qt::LeftButton); }},
            {2, "window: a menu of the menu bar, by the mouse", [](Mono& m) { m.MenuConElRaton(); }},
            {1, "window: a menu by its mnemonic", [](Mono& m) { m.MenuPorSuLetra(); }},
            {1, "window: Ayuda > Acerca de... chosen",
                [](Mono& m) {
                    m.Anotar(u"Ayuda > Acerca de..."_s);
                    m.ventana_.Acercade1->trigger();
                }},
            // A composition shown, then committed or cancelled.
            {1, "window: an input method", [](Mono& m) { m.MetodoDeEntrada(); }},
        }};
        HacerUna(acciones, *this);
    }

    void PasoEnMenu(QWidget* emergente)
    {
        static constexpr std::array<Accion<void (*)(Mono&, QWidget*)>, 5> acciones = {{
            {45, "menu: a click on an item", [](Mono& m, QWidget* menu) { m.ClicEnUnaEntrada(menu); }},
            {25, "menu: an arrow, Return, Space or Home", [](Mono& m, QWidget* menu) { m.TeclaEnMenu(menu); }},
            {12, "menu: a letter",
                [](Mono& m, QWidget* menu) {
                    const char letra = static_cast<char>('a' + m.azar_.Entero(26));
                    m.TeclaEn(menu, static_cast<Qt::Key>(Qt::Key_A + (letra - 'a')), {}, QString(QLatin1Char(letra)));
                }},
            {10, "menu: Escape", [](Mono& m, QWidget* menu) { m.TeclaEn(menu, Qt::Key_Escape); }},
            // A click elsewhere closes the menu (and goes nowhere else).
            {8, "menu: a click outside it", [](Mono& m, QWidget*) { m.ClicEnUnControl(Qt::LeftButton); }},
        }};
        HacerUna(acciones, *this, emergente);
    }

    void PasoEnCaja(QWidget* caja)
    {
        if (caja != cajaAbierta_) {
            cajaAbierta_ = caja;
            pasosEnLaCaja_ = 0;
            antesDeLaCaja_ = Leer();
            ++cuenta_[qobject_cast<TAboutBox*>(caja) ? "About boxes" : "warnings"];
        }
        if (++pasosEnLaCaja_ > PasosMaximosEnUnaCaja) {
            Anotar(u"the monkey gives up and closes %1"_s.arg(QLatin1String(caja->metaObject()->className())));
            ++cuenta_["boxes closed for the monkey"];
            caja->close();
            return;
        }
        static constexpr std::array<Accion<void (*)(Mono&, QWidget*)>, 9> acciones = {{
            {12, "box: Return", [](Mono& m, QWidget* caja) { m.TeclaEn(caja, Qt::Key_Return, {}, u"\r"_s); }},
            {8, "box: Escape", [](Mono& m, QWidget* caja) { m.TeclaEn(caja, Qt::Key_Escape); }},
            {4, "box: Space", [](Mono& m, QWidget* caja) { m.TeclaEn(caja, Qt::Key_Space, {}, u" "_s); }},
            {15, "box: Tab, an arrow or a letter",
                [](Mono& m, QWidget* caja) {
                    static const std::array<Qt::Key, 5> teclas
                        = {Qt::Key_Tab, Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_A};
                    m.TeclaEn(caja, m.azar_.Elegir(teclas));
                }},
            // Its buttons included.
            {30, "box: a click on one of its widgets", [](Mono& m, QWidget* caja) { m.ClicEnLaCaja(caja); }},
            // The main window takes no input while the box is open.
            {15, "box: a click on the main window", [](Mono& m, QWidget*) { m.ClicEnUnControl(Qt::LeftButton); }},
            {8, "box: a key at the main window",
                [](Mono& m, QWidget*) {
                    m.TeclaEn(&m.ventana_, m.azar_.Probabilidad(0.5) ? Qt::Key_Backspace : Qt::Key_X);
                }},
            {3, "box: Ctrl+C", [](Mono& m, QWidget* caja) { m.TeclaEn(caja, Qt::Key_C, Qt::ControlModifier); }},
            {5, "box: closed from the title bar",
                [](Mono& m, QWidget* caja) {
                    m.Anotar(u"box: closed from the title bar"_s);
                    caja->close();
                }},
        }};
        HacerUna(acciones, *this, caja);
    }

    // -----------------------------------------------------------------------------------------
    // What the actions do.

    void ClicEnUnControl(Qt::MouseButton boton)
    {
        const auto& [nombre, control] = azar_.Elegir(controles_);
        Clic(control, nombre, boton);
    }

    void ClicEnUnaPaleta()
    {
        QListWidget* lista = azar_.Elegir(
            std::array<QListWidget*, 4> {ventana_.ListBox1, ventana_.ListBox2, ventana_.ListBox3, ventana_.ListBox4});
        Clic(lista->viewport(), lista->objectName().toLatin1().constData(), Qt::LeftButton);
    }

    void DobleClic()
    {
        const auto& [nombre, control] = azar_.Elegir(controles_);
        const QPoint punto = control->mapTo(&ventana_, PuntoEn(control));
        Anotar(u"double click on %1"_s.arg(QLatin1String(nombre)));
        QTest::mouseDClick(ventana_.windowHandle(), Qt::LeftButton, {}, punto, Demora());
    }

    // A selection by the mouse.
    void Arrastre()
    {
        QWidget* campo
            = azar_.Probabilidad(0.5) ? static_cast<QWidget*>(ventana_.TxtNick) : ventana_.MemoPrevAdorno1->viewport();
        if (azar_.Probabilidad(0.2))
            campo = ventana_.TxtPrevAdorno2;
        const QPoint desde = campo->mapTo(&ventana_, PuntoEn(campo));
        const QPoint hasta = campo->mapTo(&ventana_, PuntoEn(campo));
        Anotar(u"drag in %1"_s.arg(campo->objectName()));
        QWindow* ventana = ventana_.windowHandle();
        QTest::mousePress(ventana, Qt::LeftButton, {}, desde, Demora());
        QTest::mouseMove(ventana, (desde + hasta) / 2, Demora());
        QTest::mouseMove(ventana, hasta, Demora());
        QTest::mouseRelease(ventana, Qt::LeftButton, {}, hasta, Demora());
    }

    void CambioDeEstilo()
    {
        QRadioButton* tipo = azar_.Probabilidad(0.5) ? ventana_.RadBtnTipo1 : ventana_.RadBtnTipo2;
        Clic(tipo, tipo == ventana_.RadBtnTipo1 ? "RadBtnTipo1" : "RadBtnTipo2", Qt::LeftButton);
    }

    void MenuConElRaton()
    {
        QAction* menu = azar_.Probabilidad(0.7) ? ventana_.Ayuda1->menuAction() : ventana_.Archivo1->menuAction();
        const QRect donde = ventana_.MainMenu1->actionGeometry(menu);
        Anotar(u"click on menu %1"_s.arg(menu->text()));
        ClicEn(ventana_.windowHandle(), Qt::LeftButton, {}, ventana_.MainMenu1->mapTo(&ventana_, PuntoEn(donde)));
    }

    void MenuPorSuLetra()
    {
        const bool ayuda = azar_.Probabilidad(0.7);
        Anotar(ayuda ? u"Alt+Y"_s : u"Alt+A"_s);
        Tecla(ventana_.windowHandle(), ayuda ? Qt::Key_Y : Qt::Key_A, Qt::AltModifier);
    }

    void ClicEnUnaEntrada(QWidget* emergente)
    {
        auto* menu = qobject_cast<QMenu*>(emergente);
        std::vector<QAction*> acciones;
        if (menu) {
            for (QAction* accion : menu->actions())
                if (accion->isVisible() && !accion->isSeparator())
                    acciones.push_back(accion);
        }
        if (acciones.empty()) {
            TeclaEnMenu(emergente);
            return;
        }
        QAction* accion = azar_.Elegir(acciones);
        Anotar(u"click on menu item \"%1\""_s.arg(accion->text()));
        ClicEn(emergente->windowHandle(), Qt::LeftButton, {}, PuntoEn(menu->actionGeometry(accion)));
    }

    void TeclaEnMenu(QWidget* emergente)
    {
        static const std::array<Qt::Key, 7> teclas
            = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Return, Qt::Key_Space, Qt::Key_Home};
        TeclaEn(emergente, azar_.Elegir(teclas));
    }

    void ClicEnLaCaja(QWidget* caja)
    {
        QList<QWidget*> partes;
        for (QWidget* parte : caja->findChildren<QWidget*>())
            if (parte->isVisible() && parte->width() > 0 && parte->height() > 0)
                partes.push_back(parte);
        if (partes.isEmpty())
            partes.push_back(caja);
        QWidget* parte = azar_.Elegir(partes);
        const QPoint punto = parte->mapTo(caja, PuntoEn(parte));
        Anotar(u"box: click on %1 %2"_s.arg(QLatin1String(parte->metaObject()->className()), parte->objectName()));
        ClicEn(caja->windowHandle(), azar_.Probabilidad(0.9) ? Qt::LeftButton : Qt::RightButton, {}, punto);
    }

    // -----------------------------------------------------------------------------------------
    // Input as the windowing system delivers it: to a window, routed by Qt to the widget under
    // the mouse or with the focus, through popups, modality and shortcuts. Each is handled at
    // once.

    // A key at the window of `donde`, noted with the window's class.
    void TeclaEn(QWidget* donde, Qt::Key tecla, Qt::KeyboardModifiers mod = {}, const QString& texto = {})
    {
        Anotar(
            u"%1: key %2"_s.arg(QLatin1String(donde->metaObject()->className()), QKeySequence(tecla | mod).toString()));
        Tecla(donde->windowHandle(), tecla, mod, texto);
    }

    // Milliseconds since the event before, as from a quick hand.
    int Demora() { return azar_.Entre(5, 60); }

    void ClicEn(QWindow* ventana, Qt::MouseButton boton, Qt::KeyboardModifiers mod, QPoint punto)
    {
        QPointer<QWindow> sigue(ventana);
        QTest::mousePress(ventana, boton, mod, punto, Demora());
        // The press may have closed the window (a menu) or opened a modal box and closed it again.
        // QTest moves its clock past the double-click interval after each release: a click is
        // never half of a double click.
        QTest::mouseRelease(sigue ? ventana : ventana_.windowHandle(), boton, mod, punto, Demora());
    }

    // Keys as QTest's own key functions send them to a window, but each event only while the
    // window is still there: a key can close a menu or a box before its modifiers are released.
    void Tecla(QWindow* ventana, Qt::Key tecla, Qt::KeyboardModifiers mod = {}, const QString& texto = {})
    {
        static const std::array<std::pair<Qt::KeyboardModifier, Qt::Key>, 3> modificadores
            = {{{Qt::ShiftModifier, Qt::Key_Shift}, {Qt::ControlModifier, Qt::Key_Control},
                {Qt::AltModifier, Qt::Key_Alt}}};
        QPointer<QWindow> sigue(ventana);
        const auto enviar = [&](QEvent::Type tipo, int codigo, Qt::KeyboardModifiers estado, const QString& t) {
            if (sigue)
                qt_handleKeyEvent(ventana, tipo, codigo, estado, t);
        };
        Qt::KeyboardModifiers estado;
        for (const auto& [m, k] : modificadores) {
            if (mod & m) {
                enviar(QEvent::KeyPress, k, estado, {});
                estado |= m;
            }
        }
        enviar(QEvent::KeyPress, tecla, mod, texto);
        enviar(QEvent::KeyRelease, tecla, mod, texto);
        for (auto m = modificadores.rbegin(); m != modificadores.rend(); ++m) {
            if (mod & m->first) {
                estado &= ~Qt::KeyboardModifiers(m->first);
                enviar(QEvent::KeyRelease, m->second, estado, {});
            }
        }
    }

    QPoint PuntoEn(const QRect& r)
    {
        return {r.left() + azar_.Entre(0, std::max(0, r.width() - 1)),
            r.top() + azar_.Entre(0, std::max(0, r.height() - 1))};
    }

    QPoint PuntoEn(const QWidget* control) { return PuntoEn(control->rect()); }

    void Clic(QWidget* control, const char* nombre, Qt::MouseButton boton)
    {
        const QPoint punto = control->mapTo(control->window(), PuntoEn(control));
        static const std::array<Qt::KeyboardModifiers, 4> modificadores
            = {Qt::NoModifier, Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier};
        const Qt::KeyboardModifiers mod = azar_.Probabilidad(0.1) ? azar_.Elegir(modificadores) : Qt::NoModifier;
        const QLatin1String cual(boton == Qt::LeftButton ? "left" : boton == Qt::RightButton ? "right" : "middle");
        Anotar(u"%1 click on %2 at %3,%4"_s.arg(cual, QLatin1String(nombre)).arg(punto.x()).arg(punto.y()));
        ClicEn(control->window()->windowHandle(), boton, mod, punto);
    }

    void Rueda()
    {
        QWidget* donde
            = azar_.Elegir(std::array<QWidget*, 5> {ventana_.ListBox1->viewport(), ventana_.ListBox2->viewport(),
                ventana_.ListBox3->viewport(), ventana_.ListBox4->viewport(), ventana_.MemoPrevAdorno1->viewport()});
        const QPoint punto = PuntoEn(donde);
        const int pasos = azar_.Entre(-3, 3) * 120;
        Anotar(u"wheel %1 on %2"_s.arg(pasos).arg(donde->parentWidget()->objectName()));
        QWheelEvent rueda(punto, donde->mapToGlobal(punto), QPoint(), QPoint(0, pasos), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&rueda);
        QCoreApplication::sendEvent(donde, &rueda);
    }

    void Teclear()
    {
        const int veces = azar_.Probabilidad(0.8) ? 1 : azar_.Entre(2, 8);
        QString tecleado;
        for (int i = 0; i < veces; ++i) {
            const QString texto = azar_.Elegir(Tecleables());
            tecleado += texto;
            const char16_t u = texto[0].unicode();
            Qt::Key tecla = Qt::Key_unknown;
            if (u >= u'a' && u <= u'z')
                tecla = static_cast<Qt::Key>(Qt::Key_A + (u - u'a'));
            else if (u >= 0x20 && u < 0x7F)
                tecla = static_cast<Qt::Key>(QChar(u).toUpper().unicode());
            const Qt::KeyboardModifiers mod = (u >= u'A' && u <= u'Z') ? Qt::ShiftModifier : Qt::NoModifier;
            Tecla(ventana_.windowHandle(), tecla, mod, texto);
        }
        Anotar(u"type \"%1\""_s.arg(Corto(tecleado)));
    }

    void TeclaDeEdicion()
    {
        struct Pulsacion {
            Qt::Key tecla;
            Qt::KeyboardModifiers mod;
            char16_t texto;
        };
        static const std::array<Pulsacion, 34> teclas = {{
            {Qt::Key_Backspace, Qt::NoModifier, 0x08},
            {Qt::Key_Backspace, Qt::NoModifier, 0x08},
            {Qt::Key_Delete, Qt::NoModifier, 0x7F},
            {Qt::Key_Tab, Qt::NoModifier, u'\t'},
            {Qt::Key_Tab, Qt::NoModifier, u'\t'},
            {Qt::Key_Backtab, Qt::ShiftModifier, 0},
            {Qt::Key_Backtab, Qt::ShiftModifier, 0},
            {Qt::Key_Return, Qt::NoModifier, u'\r'},
            {Qt::Key_Enter, Qt::KeypadModifier, u'\r'},
            {Qt::Key_Left, Qt::NoModifier, 0},
            {Qt::Key_Right, Qt::NoModifier, 0},
            {Qt::Key_Up, Qt::NoModifier, 0},
            {Qt::Key_Down, Qt::NoModifier, 0},
            {Qt::Key_Home, Qt::NoModifier, 0},
            {Qt::Key_End, Qt::NoModifier, 0},
            {Qt::Key_Left, Qt::ShiftModifier, 0},
            {Qt::Key_Right, Qt::ShiftModifier, 0},
            {Qt::Key_Home, Qt::ShiftModifier, 0},
            {Qt::Key_Left, Qt::ControlModifier, 0},
            {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, 0},
            {Qt::Key_Space, Qt::NoModifier, u' '},
            {Qt::Key_Space, Qt::NoModifier, u' '},
            {Qt::Key_Escape, Qt::NoModifier, 0x1B},
            {Qt::Key_A, Qt::ControlModifier, 0x01},
            {Qt::Key_C, Qt::ControlModifier, 0x03},
            {Qt::Key_X, Qt::ControlModifier, 0x18},
            {Qt::Key_Z, Qt::ControlModifier, 0x1A},
            {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 0x1A},
            {Qt::Key_Y, Qt::ControlModifier, 0x19},
            {Qt::Key_Backspace, Qt::ControlModifier, 0x08},
            {Qt::Key_PageDown, Qt::NoModifier, 0},
            {Qt::Key_PageUp, Qt::NoModifier, 0},
            {Qt::Key_At, Qt::ControlModifier, 0x00},
            {Qt::Key_K, Qt::ControlModifier, 0x0B},
        }};
        const Pulsacion& t = azar_.Elegir(teclas);
        const QString texto = t.texto || t.tecla == Qt::Key_At ? QString(QChar(t.texto)) : QString();
        Anotar(u"key %1"_s.arg(QKeySequence(t.tecla | t.mod).toString()));
        Tecla(ventana_.windowHandle(), t.tecla, t.mod, texto);
    }

    void Pegar()
    {
        static constexpr std::array<Accion<QString (*)(Mono&)>, 4> contenidos = {{
            {85, "paste: a text",
                [](Mono& m) {
                    const QString texto = m.TextoAlAzar();
                    QGuiApplication::clipboard()->setText(texto);
                    return u"paste \"%1\""_s.arg(Corto(texto));
                }},
            {5, "paste: HTML only, no text at all",
                [](Mono&) {
                    auto* datos = new QMimeData;
                    datos->setHtml(u"<b>negrita</b>"_s);
                    QGuiApplication::clipboard()->setMimeData(datos);
                    return u"paste HTML only"_s;
                }},
            {5, "paste: an empty clipboard",
                [](Mono&) {
                    QGuiApplication::clipboard()->clear();
                    return u"paste an empty clipboard"_s;
                }},
            {5, "paste: what the clipboard holds", [](Mono&) { return u"paste again"_s; }},
        }};
        const QString descripcion = HacerUna(contenidos, *this);
        ++cuenta_["pastes"];
        if (azar_.Probabilidad(0.85)) {
            Anotar(descripcion + u" with Ctrl+V"_s);
            Tecla(ventana_.windowHandle(), Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
        } else {
            Anotar(descripcion + u" with Shift+Insert"_s);
            Tecla(ventana_.windowHandle(), Qt::Key_Insert, Qt::ShiftModifier);
        }
    }

    QString TextoAlAzar() { return HacerUna(Textos, azar_); }

    void MetodoDeEntrada()
    {
        QObject* foco = QGuiApplication::focusObject();
        auto* widget = qobject_cast<QWidget*>(foco);
        if (!widget || !widget->testAttribute(Qt::WA_InputMethodEnabled)) {
            Anotar(u"input method: no field has the focus"_s);
            return;
        }
        const QString componiendo = TextoAlAzar().left(20);
        QInputMethodEvent preedicion(componiendo, {});
        QCoreApplication::sendEvent(foco, &preedicion);
        QCoreApplication::processEvents();
        QInputMethodEvent fin;
        const bool confirmar = azar_.Probabilidad(0.7);
        QString confirmado;
        if (confirmar) {
            for (int i = azar_.Entre(1, 3); i > 0; --i)
                confirmado += azar_.Elegir(Tecleables());
            fin.setCommitString(confirmado);
        }
        Anotar(u"input method in %1: \"%2\" then %3"_s.arg(widget->objectName(), Corto(componiendo),
            confirmar ? u"commit \"%1\""_s.arg(Corto(confirmado)) : u"cancel"_s));
        QCoreApplication::sendEvent(foco, &fin);
    }

    // -----------------------------------------------------------------------------------------

    Estado Leer() const
    {
        return {ventana_.TxtNick->text(), ventana_.TxtPrevAdorno2->text(),
            ventana_.MemoPrevAdorno1->document()->toRawText(), ventana_.RadBtnTipo2->isChecked()};
    }

    void Comprobar()
    {
        const Estado ahora = Leer();
        mayorNick_ = std::max(mayorNick_, ahora.nick.size());
        mayorMemo_ = std::max(mayorMemo_, ahora.memo.size());

        const auto bienFormado = [this](const char* campo, const QString& texto) {
            if (const qsizetype i = SustitutoSuelto(texto); i >= 0)
                Fallo(u"%1 holds a lone surrogate at %2: \"%3\""_s.arg(QLatin1String(campo)).arg(i).arg(Corto(texto)));
        };
        bienFormado("TxtNick", ahora.nick);
        bienFormado("TxtPrevAdorno2", ahora.previa);
        bienFormado("MemoPrevAdorno1", ahora.memo);
        for (const auto& [campo, texto] :
            {std::pair {"TxtNick", &ahora.nick}, std::pair {"TxtPrevAdorno2", &ahora.previa}}) {
            if (std::any_of(texto->cbegin(), texto->cend(), EsSaltoDeLinea))
                Fallo(u"%1 holds a line break: \"%2\""_s.arg(QLatin1String(campo), Corto(*texto)));
        }

        for (const QLineEdit* campo :
            {static_cast<QLineEdit*>(ventana_.TxtNick), static_cast<QLineEdit*>(ventana_.TxtPrevAdorno2)}) {
            const QString texto = campo->text();
            for (const qsizetype pos : {qsizetype(campo->cursorPosition()), qsizetype(campo->selectionStart()),
                     qsizetype(campo->selectionEnd())}) {
                if (PartePar(texto, pos))
                    Fallo(u"%1: caret or selection at %2 splits a character"_s.arg(campo->objectName()).arg(pos));
            }
        }
        const QTextCursor cursor = ventana_.MemoPrevAdorno1->textCursor();
        for (const qsizetype pos : {qsizetype(cursor.position()), qsizetype(cursor.anchor())}) {
            if (PartePar(ahora.memo, pos))
                Fallo(u"MemoPrevAdorno1: caret or selection at %1 splits a character"_s.arg(pos));
        }

        if (ventana_.RadBtnTipo1->isChecked() == ventana_.RadBtnTipo2->isChecked())
            Fallo(u"both or neither style selected"_s);

        if (!nickCreado_) {
            if (!ahora.previa.isEmpty())
                Fallo(u"the preview holds \"%1\" with no nick decorated"_s.arg(Corto(ahora.previa)));
        } else if (ahora.tipo2 ? ahora.previa != nickCreado_->tipo2
                               : ahora.previa != nickCreado_->creado && ahora.previa != nickCreado_->tipo1) {
            Fallo(u"the preview holds \"%1\", not \"%2\" in %3"_s.arg(
                Corto(ahora.previa), Corto(nickCreado_->creado), ahora.tipo2 ? u"Tipo 2"_s : u"Tipo 1"_s));
        }

        if (cajaAbierta_) {
            if (cajaAbierta_ == QApplication::activeModalWidget()) {
                if (ahora != antesDeLaCaja_)
                    Fallo(u"the main window changed while a modal box was open"_s);
            } else {
                cajaAbierta_ = nullptr;
            }
        }
    }

    [[noreturn]] void Fallo(const QString& que)
    {
        std::fprintf(
            stderr, "mono: FAILED after event %lld: %s\nmono: the last events were:\n", hechos_, qPrintable(que));
        for (const QString& evento : historial_)
            std::fprintf(stderr, "    %s\n", qPrintable(evento));
        const QLineEdit* nick = ventana_.TxtNick;
        std::fprintf(stderr, "mono: TxtNick \"%s\", caret %d, selection %d+%d\n", qPrintable(Corto(nick->text())),
            nick->cursorPosition(), nick->selectionStart(), nick->selectionLength());
        std::fprintf(stderr, "mono: TxtPrevAdorno2 \"%s\"\n", qPrintable(Corto(ventana_.TxtPrevAdorno2->text())));
        const QTextCursor cursor = ventana_.MemoPrevAdorno1->textCursor();
        std::fprintf(stderr, "mono: MemoPrevAdorno1 \"%s\", caret %d, anchor %d\n",
            qPrintable(Corto(ventana_.MemoPrevAdorno1->document()->toRawText())), cursor.position(), cursor.anchor());
        std::fprintf(stderr, "mono: replay with --semilla %llu\n", static_cast<unsigned long long>(semillaImpresa));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }

public:
    std::uint64_t semillaImpresa = 0;

private:
    TFrmPrincipal& ventana_;
    Azar azar_;
    int rafaga_ = 1;
    long long objetivo_ = 0;
    long long hechos_ = 0;
    std::vector<std::pair<const char*, QWidget*>> controles_;
    std::optional<NickCreado> nickCreado_;
    std::vector<int> nivelesDePaso_;
    QPointer<QWidget> cajaAbierta_;
    int pasosEnLaCaja_ = 0;
    Estado antesDeLaCaja_;
    std::deque<QString> historial_;
    std::map<std::string, long long> cuenta_;
    // How often each action ran, by its name.
    std::map<std::string_view, long long> acciones_;
    qsizetype mayorNick_ = 0;
    qsizetype mayorMemo_ = 0;
};

std::optional<unsigned long long> Numero(const char* texto)
{
    if (!texto || !*texto)
        return std::nullopt;
    char* fin = nullptr;
    const unsigned long long valor = std::strtoull(texto, &fin, 10);
    if (*fin)
        return std::nullopt;
    return valor;
}

[[noreturn]] void Uso()
{
    std::fputs("usage: orlaveta_mono [--eventos N] [--semilla S]\n", stderr);
    std::exit(2);
}

// Qt's own warnings (the offscreen platform cannot raise or grab, fonts lack a script) would
// bury the report; they are counted instead.
long long avisosDeQt = 0;

void ContarAvisos(QtMsgType tipo, const QMessageLogContext&, const QString& mensaje)
{
    if (tipo == QtFatalMsg || tipo == QtCriticalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(mensaje));
        return;
    }
    ++avisosDeQt;
}

} // namespace

int main(int argc, char* argv[])
{
    qInstallMessageHandler(ContarAvisos);
    QApplication aplicacion(argc, argv);
    // "Salir" would otherwise quit, and after a quit every later modal box returns at once.
    QApplication::setQuitOnLastWindowClosed(false);

    long long eventos = EventosPorDefecto;
    std::uint64_t semilla = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    if (const auto valor = Numero(std::getenv("MONO_EVENTOS")))
        eventos = static_cast<long long>(*valor);
    if (const auto valor = Numero(std::getenv("MONO_SEMILLA")))
        semilla = *valor;
    const QStringList argumentos = QCoreApplication::arguments();
    for (qsizetype i = 1; i < argumentos.size(); ++i) {
        const auto valor = i + 1 < argumentos.size() ? Numero(qPrintable(argumentos[i + 1])) : std::nullopt;
        if (!valor)
            Uso();
        if (argumentos[i] == u"--eventos")
            eventos = static_cast<long long>(*valor);
        else if (argumentos[i] == u"--semilla")
            semilla = *valor;
        else
            Uso();
        ++i;
    }
    std::printf("mono: seed %llu, %lld events (replay with --semilla %llu)\n", static_cast<unsigned long long>(semilla),
        eventos, static_cast<unsigned long long>(semilla));
    std::fflush(stdout);

    // As the program starts: the main window, then the About box.
    TFrmPrincipal ventana;
    TAboutBox acercaDe(&ventana);
    ventana.show();
    ventana.activateWindow();
    if (!QTest::qWaitForWindowActive(&ventana)) {
        std::fputs("mono: the main window never became active\n", stderr);
        return EXIT_FAILURE;
    }

    Mono mono(ventana, semilla, eventos);
    mono.semillaImpresa = semilla;
    QElapsedTimer reloj;
    reloj.start();
    mono.Correr();
    const double segundos = static_cast<double>(reloj.nsecsElapsed()) / 1e9;

    std::printf("mono: %lld events in %.1f s (%.0f per second), no fault\n", mono.Hechos(), segundos,
        static_cast<double>(mono.Hechos()) / segundos);
    for (const auto& [que, cuantos] : mono.Cuenta())
        std::printf("mono:   %-32s %lld\n", que.c_str(), cuantos);
    std::printf("mono: actions drawn:\n");
    for (const auto& [accion, veces] : mono.Acciones())
        std::printf("mono:   %-60s %lld\n", std::string(accion).c_str(), veces);
    std::printf("mono:   longest nick %lld, longest composer preview %lld UTF-16 units\n",
        static_cast<long long>(mono.MayorNick()), static_cast<long long>(mono.MayorMemo()));
    std::printf("mono:   Qt warnings (not shown)              %lld\n", avisosDeQt);
    std::fflush(stdout);
    return EXIT_SUCCESS;
}
