// The benchmark: how fast Orlaveta is against what its toolkit needs at the least. Every figure is
// the median over interleaved rounds, and every ratio the median of the ratios to a floor measured
// in the same round; each row says whether it meets its goal.
//
// Start-up, the released binary started as a process, offscreen and on X11 (an Xvfb of the
// benchmark's own): the time until its first paint and the peak memory, against a bare Qt window,
// a QMainWindow holding one QLabel (bench/suelo.cpp). Goals: 1.15x the time, +3 MiB the memory.
//
// The handlers, in this process on the real window, offscreen, at five or six sizes from 1,000
// characters up (see tamanosMemo and tamanosLinea). A timed step ends when Qt has painted what the step marked dirty,
// and only that (the posted update requests delivered: Qt's own repaint of the dirty widgets). Goal: 1.1x the floor.
// Each floor is the least work known for the same result, checked to be the same result (the fields' texts, the check
// of the style pair and the clipboard) before timing; where more than one way is known, each is timed and the fastest
// in the round is the floor:
//
//  - "Crear adorno": the finished ornament, made beforehand, set into the preview field with the
//    caret at its start; the handler also reads the nick, draws the pair and composes.
//  - "Tipo 1 -> Tipo 2" and back: the other button checked with both buttons' signals blocked
//    (so that no handler runs), and the converted text, made beforehand, set into the preview
//    field. (A floor of the text alone leaves out the two buttons' repaint: 1.16-1.20x at 1,000
//    characters.) What the floor lacks is the conversion itself, UTF-16 to characters, the table and
//    back; the conversions are compared with a plain look-up table of their own below.
//  - "Retroceder (nick)": QLineEdit::backspace() at the caret, or setText of the text less the
//    character before it. With the caret at the end, and in the middle; both also at a million
//    characters, where finding the character must cost nothing beside the edit.
//  - "Retroceder (composer)": QTextCursor::deletePreviousChar(), inside an edit block or not; with
//    the caret at the end and in the middle.
//  - "pick from a palette": QTextCursor::insertText() of the entry at the caret, inside an edit
//    block or not, and the cursor given back to the field.
//  - "Copiar": QClipboard::setText() of the same text (for the composer, its document's raw
//    text). On X11, both the handler and the floor are timed until another client, xclip -o, has
//    read the whole clipboard.
//
// Growth: time = a + b * n fitted over the sizes, and the log-log slope of time against n,
// which is 1 for linear work. Goal: <= 1.1.
//
// The conversions ConvertirATipo2 and ConvertirATipo1 over 64 Mi characters, against a plain
// 256-entry lookup. Goal: half its throughput.
//
//   orlaveta-bench [--rondas N] [--solo TEXT] [--markdown FILE]
//     N >= 5 rounds, 11 by default; only the rows whose name holds TEXT; the tables also written
//     to FILE as Markdown.

#include "About.h"
#include "Adornos.h"
#include "Campos.h"
#include "Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSocketNotifier>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Reloj = std::chrono::steady_clock;

const char* Cumple(bool cumple)
{
    return cumple ? "met" : "NOT MET";
}

double Mediana(std::vector<double> valores)
{
    std::sort(valores.begin(), valores.end());
    const std::size_t n = valores.size();
    return n % 2 ? valores[n / 2] : (valores[n / 2 - 1] + valores[n / 2]) / 2;
}

template <class Funcion> double Segundos(Funcion&& funcion)
{
    const auto inicio = Reloj::now();
    funcion();
    return std::chrono::duration<double>(Reloj::now() - inicio).count();
}

std::string Formato(const char* formato, ...)
{
    char texto[256];
    va_list argumentos;
    va_start(argumentos, formato);
    std::vsnprintf(texto, sizeof texto, formato, argumentos);
    va_end(argumentos);
    return texto;
}

[[noreturn]] void Fallar(const std::string& mensaje)
{
    std::fprintf(stderr, "orlaveta-bench: %s\n", mensaje.c_str());
    std::exit(EXIT_FAILURE);
}

// ---------------------------------------------------------------------------------------------
// The tables, printed aligned and written as Markdown.

struct Tabla {
    std::string titulo;
    std::vector<std::string> columnas;
    std::vector<std::vector<std::string>> filas;
};

void Imprimir(const Tabla& tabla)
{
    std::vector<std::size_t> anchos(tabla.columnas.size());
    const auto medir = [&anchos](const std::vector<std::string>& fila) {
        for (std::size_t i = 0; i < fila.size() && i < anchos.size(); ++i)
            anchos[i] = std::max(anchos[i], fila[i].size());
    };
    medir(tabla.columnas);
    for (const auto& fila : tabla.filas)
        medir(fila);
    const auto imprimir = [&anchos](const std::vector<std::string>& fila) {
        std::string linea;
        for (std::size_t i = 0; i < fila.size(); ++i) {
            // The first column to the left, the figures to the right.
            const std::string relleno(anchos[i] - std::min(anchos[i], fila[i].size()), ' ');
            linea += i == 0 ? fila[i] + relleno : "  " + relleno + fila[i];
        }
        std::puts(linea.c_str());
    };
    std::printf("\n%s\n", tabla.titulo.c_str());
    imprimir(tabla.columnas);
    for (const auto& fila : tabla.filas)
        imprimir(fila);
    std::fflush(stdout);
}

std::string Markdown(const Tabla& tabla)
{
    const auto fila = [](const std::vector<std::string>& celdas) {
        std::string linea = "|";
        for (const std::string& celda : celdas)
            linea += " " + celda + " |";
        return linea + "\n";
    };
    std::string texto = "**" + tabla.titulo + "**\n\n" + fila(tabla.columnas) + "|";
    for (std::size_t i = 0; i < tabla.columnas.size(); ++i)
        texto += i == 0 ? "---|" : "---:|";
    texto += "\n";
    for (const auto& celdas : tabla.filas)
        texto += fila(celdas);
    return texto + "\n";
}

// ---------------------------------------------------------------------------------------------
// Processes: the programs whose start is timed, Xvfb, xclip.

long long Ahora()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// The environment of this process without the variables that choose a display or preload
// anything, with `anadidas` instead.
std::vector<std::string> Entorno(const std::vector<std::string>& anadidas)
{
    std::vector<std::string> entorno;
    for (char** e = environ; *e; ++e) {
        bool quitar = false;
        for (const char* nombre : {"QT_QPA_PLATFORM=", "LD_PRELOAD=", "DISPLAY=", "WAYLAND_DISPLAY="})
            quitar = quitar || std::strncmp(*e, nombre, std::strlen(nombre)) == 0;
        if (!quitar)
            entorno.emplace_back(*e);
    }
    entorno.insert(entorno.end(), anadidas.begin(), anadidas.end());
    return entorno;
}

struct Hijo {
    pid_t pid = 0;
    // Its standard output.
    int salida = -1;
};

// Starts `argumentos` with the environment `entorno`, its standard output into a pipe, its
// standard error into `errores` (a file name) and, when `descriptor3` is set, that pipe end as
// its descriptor 3.
Hijo Lanzar(const std::vector<std::string>& argumentos, const std::vector<std::string>& entorno,
    const std::string& errores, int descriptor3 = -1)
{
    std::vector<std::string> copiaEntorno = entorno;
    std::vector<char*> envp;
    for (std::string& e : copiaEntorno)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> copia = argumentos;
    std::vector<char*> argv;
    for (std::string& a : copia)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int tubo[2];
    if (pipe2(tubo, O_CLOEXEC) != 0)
        Fallar("pipe failed");
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_adddup2(&acciones, tubo[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&acciones, STDERR_FILENO, errores.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (descriptor3 >= 0)
        posix_spawn_file_actions_adddup2(&acciones, descriptor3, 3);
    Hijo hijo;
    const int error = posix_spawnp(&hijo.pid, argv[0], &acciones, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acciones);
    close(tubo[1]);
    if (error != 0)
        Fallar(argumentos[0] + ": " + std::strerror(error));
    hijo.salida = tubo[0];
    return hijo;
}

std::string LeerHastaElFinal(int descriptor)
{
    std::string salida;
    char bloque[4096];
    for (ssize_t leidos; (leidos = read(descriptor, bloque, sizeof bloque)) > 0;)
        salida.append(bloque, static_cast<std::size_t>(leidos));
    close(descriptor);
    return salida;
}

std::string Contenido(const std::string& archivo)
{
    std::ifstream entrada(archivo);
    return std::string(std::istreambuf_iterator<char>(entrada), {});
}

// A directory of the benchmark's own, for the children's XDG_RUNTIME_DIR and their error output;
// the copies on X11, a child of the benchmark, use its parent's.
const std::string& Directorio()
{
    static const std::string directorio = [] {
        if (const char* delPadre = std::getenv("ORLAVETA_BENCH_DIR"))
            return std::string(delPadre);
        char plantilla[] = "/tmp/orlaveta-bench-XXXXXX";
        if (!mkdtemp(plantilla))
            Fallar("mkdtemp failed");
        return std::string(plantilla);
    }();
    return directorio;
}

// The X server below, ended with the benchmark when it is interrupted.
pid_t servidorX = 0;

void AlInterrumpir(int senal)
{
    if (servidorX > 0)
        kill(servidorX, SIGTERM);
    std::signal(senal, SIG_DFL);
    std::raise(senal);
}

// An X server of the benchmark's own, on a display number it picks itself (-displayfd), as the
// desktop tests start theirs.
class ServidorX {
public:
    ServidorX()
    {
        int tubo[2];
        if (pipe(tubo) != 0)
            Fallar("pipe failed");
        fcntl(tubo[0], F_SETFD, FD_CLOEXEC);
        hijo_ = Lanzar({"Xvfb", "-displayfd", "3", "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset"},
            Entorno({}), Directorio() + "/xvfb.log", tubo[1]);
        close(tubo[1]);
        servidorX = hijo_.pid;
        for (int senal : {SIGINT, SIGTERM, SIGHUP})
            std::signal(senal, AlInterrumpir);
        std::string numero;
        pollfd espera {tubo[0], POLLIN, 0};
        char c = 0;
        while (poll(&espera, 1, 10000) > 0 && read(tubo[0], &c, 1) == 1 && c != '\n')
            numero += c;
        close(tubo[0]);
        if (numero.empty())
            Fallar("Xvfb did not start within 10 s: " + Contenido(Directorio() + "/xvfb.log"));
        pantalla_ = ":" + numero;
    }
    ~ServidorX()
    {
        close(hijo_.salida);
        kill(hijo_.pid, SIGTERM);
        waitpid(hijo_.pid, nullptr, 0);
        servidorX = 0;
    }
    ServidorX(const ServidorX&) = delete;
    ServidorX& operator=(const ServidorX&) = delete;

    const std::string& Pantalla() const { return pantalla_; }

private:
    Hijo hijo_;
    std::string pantalla_;
};

// What a child needs to run on one platform: offscreen, or X11 on `pantalla`.
std::vector<std::string> EntornoDe(const std::string& pantalla)
{
    std::vector<std::string> entorno = Entorno({"XDG_RUNTIME_DIR=" + Directorio()});
    if (pantalla.empty()) {
        entorno.emplace_back("QT_QPA_PLATFORM=offscreen");
    } else {
        entorno.emplace_back("QT_QPA_PLATFORM=xcb");
        entorno.emplace_back("DISPLAY=" + pantalla);
    }
    return entorno;
}

// ---------------------------------------------------------------------------------------------
// Start-up, from outside: a fresh process per run.

struct Arranque {
    double segundos = 0;
    double mib = 0;
};

// Starts `argumentos` with the first-paint probe preloaded; the time runs from just before the
// process is created until the probe sees the first paint.
Arranque Arrancar(const std::vector<std::string>& argumentos, const std::string& pantalla)
{
    std::vector<std::string> entorno = EntornoDe(pantalla);
    entorno.emplace_back("LD_PRELOAD=" ORLAVETA_SONDA);
    const std::string errores = Directorio() + "/arranque.log";
    const long long inicio = Ahora();
    const Hijo hijo = Lanzar(argumentos, entorno, errores);
    const std::string salida = LeerHastaElFinal(hijo.salida);
    int estado = 0;
    rusage uso {};
    wait4(hijo.pid, &estado, 0, &uso);
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0 || salida.empty())
        Fallar(argumentos[0] + " did not reach its first paint: " + Contenido(errores));
    return {static_cast<double>(std::atoll(salida.c_str()) - inicio) / 1e9, static_cast<double>(uso.ru_maxrss) / 1024};
}

std::vector<Tabla> MedirArranque(int rondas, const ServidorX& x)
{
    // The floor window gets the main window's size.
    QSize tamano;
    {
        TFrmPrincipal ventana;
        tamano = ventana.frameGeometry().size();
    }
    const std::vector<std::string> programa = {ORLAVETA_PROGRAMA};
    const std::vector<std::string> suelo
        = {ORLAVETA_SUELO, std::to_string(tamano.width()), std::to_string(tamano.height())};
    struct Serie {
        std::vector<double> tiempoSuelo, tiempoPropio, razon, memoriaSuelo, memoriaPropia, memoriaMas;
    };
    const std::array<std::string, 2> pantallas = {std::string(), x.Pantalla()};
    std::array<Serie, 2> series;
    for (int ronda = 0; ronda < rondas; ++ronda) {
        // Four starts a round, each taking its turn at going first.
        std::array<Arranque, 4> medidas;
        for (int vez = 0; vez < 4; ++vez) {
            const int cual = (vez + ronda) % 4;
            medidas[cual] = Arrancar(cual % 2 ? suelo : programa, pantallas[cual / 2]);
        }
        for (int p = 0; p < 2; ++p) {
            const Arranque& propio = medidas[2 * p];
            const Arranque& delSuelo = medidas[2 * p + 1];
            Serie& s = series[p];
            s.tiempoSuelo.push_back(delSuelo.segundos);
            s.tiempoPropio.push_back(propio.segundos);
            s.razon.push_back(propio.segundos / delSuelo.segundos);
            s.memoriaSuelo.push_back(delSuelo.mib);
            s.memoriaPropia.push_back(propio.mib);
            s.memoriaMas.push_back(propio.mib - delSuelo.mib);
        }
    }
    Tabla tabla {"Start-up: the released program against a bare Qt window (QMainWindow + QLabel)",
        {"start-up", "platform", "floor", "Orlaveta", "ratio", "goal", ""}, {}};
    for (int p = 0; p < 2; ++p) {
        const Serie& s = series[p];
        const char* plataforma = p ? "X11 (Xvfb)" : "offscreen";
        const double razon = Mediana(s.razon);
        const double mas = Mediana(s.memoriaMas);
        tabla.filas.push_back({"start to first paint", plataforma, Formato("%.1f ms", Mediana(s.tiempoSuelo) * 1e3),
            Formato("%.1f ms", Mediana(s.tiempoPropio) * 1e3), Formato("%.3fx", razon), "<= 1.15x",
            Cumple(razon <= 1.15)});
        tabla.filas.push_back({"peak memory (RSS)", plataforma, Formato("%.1f MiB", Mediana(s.memoriaSuelo)),
            Formato("%.1f MiB", Mediana(s.memoriaPropia)), Formato("%+.1f MiB", mas), "<= +3 MiB", Cumple(mas <= 3)});
    }
    return {tabla};
}

// ---------------------------------------------------------------------------------------------
// Handlers, in this process, on the real window.

// n characters of nick-like text: letters of both styles' tables, digits, spaces, a few others.
QString TextoDe(qsizetype n)
{
    static const QString muestra = QStringLiteral("Pepe el Grande 1979 ñandú €uro Xx ¡olé! ");
    QString texto;
    texto.reserve(n);
    while (texto.size() < n)
        texto += muestra;
    texto.truncate(n);
    return texto;
}

QString DeCaracteres(const orlaveta::Texto& caracteres)
{
    QString texto;
    for (const char32_t c : caracteres)
        texto += QChar::fromUcs4(c);
    return texto;
}

orlaveta::Texto ACaracteres(const QString& texto)
{
    const QList<uint> ucs4 = texto.toUcs4();
    return orlaveta::Texto(ucs4.begin(), ucs4.end());
}

// The sizes: for the composer five, a factor of 10^0.75 apart, up to a million characters; for
// the quick nick's one-line fields six, a factor of 10^0.5 apart, up to 316,228. A line edit lays
// out its whole text as one line at every change, near a second a step at 316,228 characters on
// a loaded machine, and a million for every step would make a run of the benchmark last most of an
// hour: only "Retroceder" goes on to a million there.
constexpr qsizetype unMillon = 1000000;
constexpr std::array<qsizetype, 5> tamanosMemo = {1000, 5623, 31623, 177828, unMillon};
constexpr std::array<qsizetype, 6> tamanosLinea = {1000, 3162, 10000, 31623, 100000, 316228};

// Reads the whole clipboard from another client, xclip, while this process's event loop serves
// it; returns the number of bytes read.
std::size_t LeerConXclip()
{
    const char* pantalla = std::getenv("DISPLAY");
    const std::string errores = Directorio() + "/xclip.log";
    const Hijo hijo = Lanzar({"xclip", "-o", "-selection", "clipboard"},
        Entorno({std::string("DISPLAY=") + (pantalla ? pantalla : "")}), errores);
    fcntl(hijo.salida, F_SETFL, fcntl(hijo.salida, F_GETFL) | O_NONBLOCK);
    std::size_t leidos = 0;
    QEventLoop bucle;
    QSocketNotifier aviso(hijo.salida, QSocketNotifier::Read);
    QObject::connect(&aviso, &QSocketNotifier::activated, &bucle, [&] {
        char bloque[65536];
        ssize_t n = 0;
        while ((n = read(hijo.salida, bloque, sizeof bloque)) > 0)
            leidos += static_cast<std::size_t>(n);
        if (n == 0) {
            aviso.setEnabled(false);
            bucle.quit();
        }
    });
    bucle.exec();
    close(hijo.salida);
    int estado = 0;
    waitpid(hijo.pid, &estado, 0);
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
        Fallar("xclip -o failed: " + Contenido(errores));
    return leidos;
}

struct Caso {
    std::string nombre;
    // Puts the window in the state the measured step starts from; not timed.
    std::function<void()> preparar;
    std::function<void()> manejador;
    // The floor: the fastest of these in each round.
    std::vector<std::function<void()>> suelos;
    // A copy: on X11 timed until xclip has read it.
    bool copia = false;
    // A step of the composer, whose field takes a million characters.
    bool memo = false;
    // A step of a one-line field timed at a million characters too.
    bool alMillon = false;
};

struct Fila {
    std::string que;
    qsizetype tamano = 0;
    double suelo = 0;
    double medido = 0;
    double razon = 0;
};

class Manejadores {
public:
    explicit Manejadores(bool enX11)
        : enX11_(enX11)
    {
        ventana_.Sorteo = [] { return std::size_t {3}; };
        ventana_.show();
        ventana_.activateWindow();
        QCoreApplication::processEvents();
    }

    // The rows whose name holds `solo`; only the copies when `copias`.
    std::vector<Fila> Medir(int rondas, const std::string& solo, bool copias)
    {
        struct Medida {
            Caso caso;
            qsizetype tamano;
            std::vector<double> razones, suelos, medidos;
        };
        std::vector<Medida> medidas;
        std::vector<qsizetype> tamanos(tamanosMemo.begin(), tamanosMemo.end());
        tamanos.insert(tamanos.end(), tamanosLinea.begin(), tamanosLinea.end());
        std::sort(tamanos.begin(), tamanos.end());
        tamanos.erase(std::unique(tamanos.begin(), tamanos.end()), tamanos.end());
        for (const qsizetype n : tamanos) {
            for (Caso& caso : Casos(n)) {
                std::vector<qsizetype> suyos = caso.memo
                    ? std::vector<qsizetype>(tamanosMemo.begin(), tamanosMemo.end())
                    : std::vector<qsizetype>(tamanosLinea.begin(), tamanosLinea.end());
                if (caso.alMillon)
                    suyos.push_back(unMillon);
                if (std::find(suyos.begin(), suyos.end(), n) == suyos.end())
                    continue;
                if (caso.nombre.find(solo) != std::string::npos && (!copias || caso.copia))
                    medidas.push_back({std::move(caso), n, {}, {}, {}});
            }
        }
        for (const Medida& m : medidas)
            MismoResultado(m.caso, m.tamano);
        // Every round measures every row, so that the sizes of one handler meet the same machine
        // and their growth means something; in each round the handler and its floors take turns
        // at going first, so that none always finds the caches warm.
        for (int ronda = 0; ronda < rondas; ++ronda) {
            for (Medida& m : medidas) {
                const std::size_t pasos = 1 + m.caso.suelos.size();
                const int veces = m.tamano <= 1000 ? 8 : m.tamano <= 10000 ? 3 : 1;
                std::vector<double> tiempos(pasos);
                for (std::size_t vez = 0; vez < pasos; ++vez) {
                    const std::size_t cual = (vez + static_cast<std::size_t>(ronda)) % pasos;
                    tiempos[cual] = Una(m.caso, cual == 0 ? m.caso.manejador : m.caso.suelos[cual - 1], veces);
                }
                const double suelo = *std::min_element(tiempos.begin() + 1, tiempos.end());
                m.razones.push_back(tiempos[0] / suelo);
                m.suelos.push_back(suelo);
                m.medidos.push_back(tiempos[0]);
            }
        }
        std::vector<Fila> filas;
        for (const Medida& m : medidas)
            filas.push_back({m.caso.nombre, m.tamano, Mediana(m.suelos), Mediana(m.medidos), Mediana(m.razones)});
        return filas;
    }

private:
    // What the steps change: the fields' texts, the style pair's check and the clipboard.
    QStringList Estado() const
    {
        return {ventana_.TxtNick->text(), ventana_.TxtPrevAdorno2->text(),
            ventana_.MemoPrevAdorno1->document()->toRawText(),
            ventana_.RadBtnTipo1->isChecked() ? QStringLiteral("1") : QStringLiteral("2"),
            QGuiApplication::clipboard()->text()};
    }

    // A floor that gave another result would measure something else.
    void MismoResultado(const Caso& caso, qsizetype tamano)
    {
        const auto despues = [&](const std::function<void()>& paso) {
            // A clipboard that already holds the result would hide a copy that does nothing.
            QGuiApplication::clipboard()->setText(QStringLiteral("-"));
            caso.preparar();
            Asentar();
            paso();
            Asentar();
            return Estado();
        };
        const QStringList delManejador = despues(caso.manejador);
        for (std::size_t i = 0; i < caso.suelos.size(); ++i) {
            if (despues(caso.suelos[i]) != delManejador)
                Fallar(Formato("floor %zu of \"%s\" at %lld characters does not give the handler's result", i + 1,
                    caso.nombre.c_str(), static_cast<long long>(tamano)));
        }
        if (caso.copia && enX11_) {
            const std::size_t esperados
                = static_cast<std::size_t>(QGuiApplication::clipboard()->text().toUtf8().size());
            if (const std::size_t leidos = LeerConXclip(); leidos != esperados)
                Fallar(Formato("xclip read %zu bytes of the %zu copied", leidos, esperados));
        }
    }

    // Qt painted, and what its paint asked for painted too: a field's first paint after a long
    // text can ask for another one, which would otherwise fall into the next timed step.
    static void Asentar()
    {
        for (int vez = 0; vez < 3; ++vez)
            QCoreApplication::processEvents();
    }

    // The step, `veces` times from its starting state: its mean time, until Qt has painted what it
    // changed (and, for a copy on X11, until xclip has read it).
    double Una(const Caso& caso, const std::function<void()>& paso, int veces)
    {
        double total = 0;
        for (int vez = 0; vez < veces; ++vez) {
            caso.preparar();
            Asentar();
            total += Segundos([&] {
                paso();
                QCoreApplication::sendPostedEvents();
                if (caso.copia && enX11_)
                    LeerConXclip();
            });
        }
        return total / veces;
    }

    void Estilo(QRadioButton* tipo)
    {
        if (tipo->isChecked())
            return;
        // The switch converts whatever the preview holds: empty, it costs nothing.
        ventana_.TxtPrevAdorno2->clear();
        tipo->setChecked(true);
    }

    // The fields are set only when they hold something else: at a million characters every
    // setText is a long wait, and the steps' starting states mostly agree.
    void Previa(const QString& texto)
    {
        if (ventana_.TxtPrevAdorno2->text() != texto)
            ventana_.TxtPrevAdorno2->setText(texto);
        ventana_.TxtPrevAdorno2->setCursorPosition(0);
    }

    // The caret at `cursor`, or at the end.
    void Nick(const QString& texto, qsizetype cursor = -1)
    {
        if (ventana_.TxtNick->text() != texto)
            ventana_.TxtNick->setText(texto);
        ventana_.TxtNick->setFocus();
        ventana_.TxtNick->deselect();
        ventana_.TxtNick->setCursorPosition(static_cast<int>(cursor < 0 ? texto.size() : cursor));
    }

    void Memo(const QString& texto, qsizetype cursor = -1)
    {
        MemoTexto* memo = ventana_.MemoPrevAdorno1;
        if (memo->document()->toRawText() != texto)
            memo->setPlainText(texto);
        memo->setFocus();
        if (cursor < 0) {
            memo->moveCursor(QTextCursor::End);
        } else {
            QTextCursor enMedio = memo->textCursor();
            enMedio.setPosition(static_cast<int>(cursor));
            memo->setTextCursor(enMedio);
        }
    }

    std::vector<Caso> Casos(qsizetype n)
    {
        TFrmPrincipal* v = &ventana_;
        const QString nick = TextoDe(n);
        const QString tipo1 = DeCaracteres(orlaveta::ComponerNick(3, ACaracteres(nick)));
        const QString tipo2 = DeCaracteres(orlaveta::ConvertirATipo2(ACaracteres(tipo1)));
        const QString deVuelta = DeCaracteres(orlaveta::ConvertirATipo1(ACaracteres(tipo2)));
        const QString nickMenosUno = nick.chopped(1);
        // The text is all of the first plane: the middle is a caret between two characters.
        const qsizetype medio = n / 2;
        const QString nickMenosElDelMedio = QString(nick).remove(medio - 1, 1);
        const int fila = 7;
        const QString entrada = v->ListBox4->item(fila)->text();

        // The other button checked, no handler run.
        const auto marcar = [v](QRadioButton* tipo) {
            const QSignalBlocker uno(v->RadBtnTipo1);
            const QSignalBlocker dos(v->RadBtnTipo2);
            tipo->setChecked(true);
        };
        const auto insertar = [v, entrada](bool enBloque) {
            QTextCursor cursor = v->MemoPrevAdorno1->textCursor();
            if (enBloque)
                cursor.beginEditBlock();
            cursor.insertText(entrada);
            if (enBloque)
                cursor.endEditBlock();
            v->MemoPrevAdorno1->setTextCursor(cursor);
        };
        const auto borrarAtras = [v](bool enBloque) {
            QTextCursor cursor = v->MemoPrevAdorno1->textCursor();
            if (enBloque)
                cursor.beginEditBlock();
            cursor.deletePreviousChar();
            if (enBloque)
                cursor.endEditBlock();
        };

        return {
            {"Crear adorno, Tipo 1",
                [=, this] {
                    Estilo(v->RadBtnTipo1);
                    Nick(nick);
                    Previa({});
                },
                [v] { v->BtnCrearAdornoClick(); }, {[=, this] { Previa(tipo1); }}},
            {"Crear adorno, Tipo 2",
                [=, this] {
                    Estilo(v->RadBtnTipo2);
                    Nick(nick);
                    Previa({});
                },
                [v] { v->BtnCrearAdornoClick(); }, {[=, this] { Previa(tipo2); }}},
            {"Tipo 1 -> Tipo 2",
                [=, this] {
                    Estilo(v->RadBtnTipo1);
                    Nick(nick);
                    Previa(tipo1);
                },
                [v] { v->RadBtnTipo2->setChecked(true); }, {[=, this] {
                    marcar(v->RadBtnTipo2);
                    Previa(tipo2);
                }}},
            {"Tipo 2 -> Tipo 1",
                [=, this] {
                    Estilo(v->RadBtnTipo2);
                    Nick(nick);
                    Previa(tipo2);
                },
                [v] { v->RadBtnTipo1->setChecked(true); }, {[=, this] {
                    marcar(v->RadBtnTipo1);
                    Previa(deVuelta);
                }}},
            {"Retroceder (nick)",
                [=, this] {
                    Nick(nick);
                    Previa(tipo1);
                },
                [v] { v->BtnRetroceder2Click(); },
                {[v] { v->TxtNick->backspace(); },
                    [v, nickMenosUno] {
                        v->TxtNick->setText(nickMenosUno);
                        v->TxtNick->setCursorPosition(static_cast<int>(nickMenosUno.size()));
                    }},
                false, false, true},
            {"Retroceder (nick), caret in the middle",
                [=, this] {
                    Nick(nick, medio);
                    Previa(tipo1);
                },
                [v] { v->BtnRetroceder2Click(); },
                {[v] { v->TxtNick->backspace(); },
                    [v, nickMenosElDelMedio, medio] {
                        v->TxtNick->setText(nickMenosElDelMedio);
                        v->TxtNick->setCursorPosition(static_cast<int>(medio - 1));
                    }},
                false, false, true},
            {"Copiar (nick)",
                [=, this] {
                    Nick(nick);
                    Previa(tipo1);
                },
                [v] { v->BtnCopiar2Click(); },
                {[v] { QGuiApplication::clipboard()->setText(v->TxtPrevAdorno2->text()); }}, true},
            {"Retroceder (composer)", [=, this] { Memo(nick); }, [v] { v->BtnRetroceder1Click(); },
                {[=] { borrarAtras(true); }, [=] { borrarAtras(false); }}, false, true},
            {"Retroceder (composer), caret in the middle", [=, this] { Memo(nick, medio); },
                [v] { v->BtnRetroceder1Click(); }, {[=] { borrarAtras(true); }, [=] { borrarAtras(false); }}, false,
                true},
            {"pick from a palette",
                [=, this] {
                    Memo(nick);
                    v->ListBox4->setCurrentRow(fila);
                },
                [v] { v->ListBox4Click(); }, {[=] { insertar(false); }, [=] { insertar(true); }}, false, true},
            {"Copiar (composer)", [=, this] { Memo(nick); }, [v] { v->BtnCopiar1Click(); },
                {[v] { QGuiApplication::clipboard()->setText(v->MemoPrevAdorno1->document()->toRawText()); }}, true,
                true},
        };
    }

    bool enX11_;
    TFrmPrincipal ventana_;
    TAboutBox acercaDe_ {&ventana_};
};

// The growth of each handler over its sizes: time = a + b * n by least squares, and the slope of
// log time against log n.
struct Crecimiento {
    double a = 0, b = 0, pendiente = 0, pendienteSuelo = 0;
};

double Pendiente(const std::vector<double>& x, const std::vector<double>& y)
{
    const double n = static_cast<double>(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

Crecimiento Crece(const std::vector<Fila>& filas)
{
    std::vector<double> n, t, logN, logT, logSuelo;
    for (const Fila& f : filas) {
        n.push_back(static_cast<double>(f.tamano));
        t.push_back(f.medido);
        logN.push_back(std::log(static_cast<double>(f.tamano)));
        logT.push_back(std::log(f.medido));
        logSuelo.push_back(std::log(f.suelo));
    }
    Crecimiento c;
    c.b = Pendiente(n, t);
    double mediaN = 0, mediaT = 0;
    for (std::size_t i = 0; i < n.size(); ++i) {
        mediaN += n[i] / static_cast<double>(n.size());
        mediaT += t[i] / static_cast<double>(n.size());
    }
    c.a = mediaT - c.b * mediaN;
    c.pendiente = Pendiente(logN, logT);
    c.pendienteSuelo = Pendiente(logN, logSuelo);
    return c;
}

void TablasDeManejadores(const std::vector<Fila>& filas, const char* donde, std::vector<Tabla>& tablas)
{
    Tabla razones {std::string("Handlers against their floors, ") + donde,
        {"handler", "chars", "floor", "Orlaveta", "ratio", "goal", ""}, {}};
    for (const Fila& f : filas) {
        razones.filas.push_back({f.que, std::to_string(f.tamano), Formato("%.3f ms", f.suelo * 1e3),
            Formato("%.3f ms", f.medido * 1e3), Formato("%.3fx", f.razon), "<= 1.1x", Cumple(f.razon <= 1.1)});
    }
    Tabla crecimiento {
        std::string("Growth with the text's length, ") + donde + ": time = a + b n, and the log-log slope",
        {"handler", "chars", "a", "b", "slope", "floor's slope", "goal", ""}, {}};
    std::vector<std::string> nombres;
    for (const Fila& f : filas) {
        if (std::find(nombres.begin(), nombres.end(), f.que) == nombres.end())
            nombres.push_back(f.que);
    }
    for (const std::string& nombre : nombres) {
        std::vector<Fila> suyas;
        std::copy_if(
            filas.begin(), filas.end(), std::back_inserter(suyas), [&](const Fila& f) { return f.que == nombre; });
        if (suyas.size() < 2)
            continue;
        const Crecimiento c = Crece(suyas);
        crecimiento.filas.push_back({nombre,
            Formato(
                "%lld-%lld", static_cast<long long>(suyas.front().tamano), static_cast<long long>(suyas.back().tamano)),
            Formato("%.3f ms", c.a * 1e3), Formato("%.1f ns/char", c.b * 1e9), Formato("%.3f", c.pendiente),
            Formato("%.3f", c.pendienteSuelo), "<= 1.1", Cumple(c.pendiente <= 1.1)});
    }
    tablas.push_back(std::move(razones));
    if (!crecimiento.filas.empty())
        tablas.push_back(std::move(crecimiento));
}

// ---------------------------------------------------------------------------------------------
// The conversions, against the plainest map there is.

orlaveta::Texto TextoLargo(std::size_t n)
{
    const orlaveta::Texto muestra = U"Pepe el Grande 1979 ñandú €uro Xx ¡olé! ×º¹²³ ƒ†š 中文 😀 ";
    orlaveta::Texto texto;
    texto.reserve(n);
    while (texto.size() < n)
        texto.append(muestra, 0, std::min(muestra.size(), n - texto.size()));
    return texto;
}

struct Conversion {
    const char* nombre;
    orlaveta::Texto (*convertir)(orlaveta::VistaTexto);
    std::array<char32_t, 256> tabla;
};

std::array<char32_t, 256> TablaDe(orlaveta::Texto (*convertir)(orlaveta::VistaTexto))
{
    std::array<char32_t, 256> tabla {};
    for (char32_t c = 0; c < 256; ++c)
        tabla[c] = convertir(orlaveta::Texto(1, c))[0];
    return tabla;
}

// The floor: one look-up per character in a 256-entry table, into a new text of the same length.
orlaveta::Texto PorTabla(const std::array<char32_t, 256>& tabla, orlaveta::VistaTexto texto)
{
    orlaveta::Texto resultado(texto.size(), U'\0');
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char32_t c = texto[i];
        resultado[i] = c < 256 ? tabla[c] : c;
    }
    return resultado;
}

std::vector<Fila> MedirConversiones(int rondas)
{
    constexpr std::size_t n = std::size_t {64} << 20;
    const orlaveta::Texto texto = TextoLargo(n);
    const std::array<Conversion, 2> conversiones = {{
        {"ConvertirATipo2", orlaveta::ConvertirATipo2, TablaDe(orlaveta::ConvertirATipo2)},
        {"ConvertirATipo1", orlaveta::ConvertirATipo1, TablaDe(orlaveta::ConvertirATipo1)},
    }};
    std::vector<Fila> filas;
    for (const Conversion& conversion : conversiones) {
        std::vector<double> razones, suelos, medidos;
        std::size_t control = 0;
        for (int ronda = 0; ronda < rondas; ++ronda) {
            double propia = 0, suelo = 0;
            for (int vez = 0; vez < 2; ++vez) {
                if ((vez == 0) == (ronda % 2 == 0)) {
                    propia = Segundos([&] { control += conversion.convertir(texto)[ronda]; });
                } else {
                    suelo = Segundos([&] { control += PorTabla(conversion.tabla, texto)[ronda]; });
                }
            }
            // Throughput against throughput: the floor's time over the conversion's.
            razones.push_back(suelo / propia);
            suelos.push_back(static_cast<double>(n) / suelo);
            medidos.push_back(static_cast<double>(n) / propia);
        }
        if (control == 1)
            std::puts("");
        filas.push_back(
            {conversion.nombre, static_cast<qsizetype>(n), Mediana(suelos), Mediana(medidos), Mediana(razones)});
    }
    return filas;
}

} // namespace

int main(int argc, char* argv[])
{
    int rondas = 11;
    // Only the rows whose name holds this text.
    std::string solo;
    std::string markdown;
    // The copies on X11, run by the benchmark itself in a process of their own on its Xvfb.
    bool copiasX11 = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rondas") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) >= 5) {
            rondas = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--solo") == 0 && i + 1 < argc) {
            solo = argv[++i];
        } else if (std::strcmp(argv[i], "--markdown") == 0 && i + 1 < argc) {
            markdown = argv[++i];
        } else if (std::strcmp(argv[i], "--copias-x11") == 0) {
            copiasX11 = true;
        } else {
            std::fputs("usage: orlaveta-bench [--rondas N] [--solo TEXT] [--markdown FILE]   (N >= 5)\n", stderr);
            return 2;
        }
    }
    const auto elegida = [&solo](const char* nombre) { return std::string(nombre).find(solo) != std::string::npos; };

    if (copiasX11) {
        QApplication aplicacion(argc, argv);
        Manejadores medir(true);
        for (const Fila& f : medir.Medir(rondas, solo, true))
            std::printf("%s\t%lld\t%.9g\t%.9g\t%.9g\n", f.que.c_str(), static_cast<long long>(f.tamano), f.suelo,
                f.medido, f.razon);
        return EXIT_SUCCESS;
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacion(argc, argv);
    const auto inicio = Reloj::now();
    char fecha[32];
    const std::time_t ahora = std::time(nullptr);
    std::strftime(fecha, sizeof fecha, "%Y-%m-%d %H:%M UTC", std::gmtime(&ahora));
    const std::string cabecera = Formato("Orlaveta benchmark, %s, %u cores: medians over %d interleaved rounds, "
                                         "each against a floor measured in the same round",
        fecha, std::thread::hardware_concurrency(), rondas);
    std::printf("%s\n", cabecera.c_str());
    std::fflush(stdout);

    std::vector<Tabla> tablas;
    const auto anadir = [&tablas](std::vector<Tabla> nuevas) {
        for (Tabla& t : nuevas) {
            Imprimir(t);
            tablas.push_back(std::move(t));
        }
    };
    {
        ServidorX x;
        if (elegida("start to first paint") || elegida("peak memory (RSS)"))
            anadir(MedirArranque(rondas, x));

        std::vector<Fila> manejadores;
        {
            Manejadores medir(false);
            manejadores = medir.Medir(rondas, solo, false);
        }
        std::vector<Tabla> nuevas;
        if (!manejadores.empty())
            TablasDeManejadores(manejadores, "offscreen", nuevas);
        anadir(std::move(nuevas));

        if (elegida("Copiar (nick)") || elegida("Copiar (composer)")) {
            const Hijo hijo = Lanzar(
                {"/proc/self/exe", "--copias-x11", "--rondas", std::to_string(rondas), "--solo", solo},
                [&x] {
                    std::vector<std::string> entorno = EntornoDe(x.Pantalla());
                    entorno.push_back("ORLAVETA_BENCH_DIR=" + Directorio());
                    return entorno;
                }(),
                Directorio() + "/copias.log");
            const std::string salida = LeerHastaElFinal(hijo.salida);
            int estado = 0;
            waitpid(hijo.pid, &estado, 0);
            if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
                Fallar("the copies on X11 failed: " + Contenido(Directorio() + "/copias.log"));
            std::vector<Fila> copias;
            for (std::size_t desde = 0, hasta; (hasta = salida.find('\n', desde)) != std::string::npos;
                 desde = hasta + 1) {
                const std::string linea = salida.substr(desde, hasta - desde);
                const std::size_t tab = linea.find('\t');
                Fila f;
                f.que = linea.substr(0, tab);
                if (std::sscanf(linea.c_str() + tab + 1, "%lld %lf %lf %lf", &f.tamano, &f.suelo, &f.medido, &f.razon)
                    == 4)
                    copias.push_back(f);
            }
            nuevas.clear();
            TablasDeManejadores(copias, "X11 (Xvfb), each copy until xclip -o has read it", nuevas);
            anadir(std::move(nuevas));
        }
    }

    const std::vector<Fila> conversiones = elegida("ConvertirATipo") ? MedirConversiones(rondas) : std::vector<Fila>();
    if (!conversiones.empty()) {
        Tabla tabla {"The conversions over 64 Mi characters, against a 256-entry lookup",
            {"conversion", "256-entry map", "Orlaveta", "ratio", "goal", ""}, {}};
        for (const Fila& f : conversiones) {
            tabla.filas.push_back(
                {f.que, Formato("%.0f Mchar/s", f.suelo / 1e6), Formato("%.0f Mchar/s", f.medido / 1e6),
                    Formato("%.3fx", f.razon), ">= 0.5x the throughput", Cumple(f.razon >= 0.5)});
        }
        anadir({tabla});
    }

    const double minutos = std::chrono::duration<double>(Reloj::now() - inicio).count() / 60;
    std::printf("\n(%.1f minutes)\n", minutos);
    if (!markdown.empty()) {
        std::ofstream salida(markdown);
        salida << cabecera << Formato(" (%.1f minutes).\n\n", minutos);
        for (const Tabla& t : tablas)
            salida << Markdown(t);
        if (!salida)
            Fallar("could not write " + markdown);
    }
    std::filesystem::remove_all(Directorio());
    return EXIT_SUCCESS;
}
