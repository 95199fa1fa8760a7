// The benchmark: how fast Orlaveta is against what its toolkit needs at the least. Every figure is
// the median over interleaved rounds of the ratio to a floor measured in the same round:
//
//  - start until the first paint of the main window, the released binary started as a process,
//    against a bare Qt window (bench/suelo.cpp); and the peak memory of both;
//  - each handler at 1,000, 10,000 and 100,000 characters, repaint included, against the
//    widget's own floor: the same text set (or the same entry inserted, the same character
//    deleted, the same text copied) and the same widgets repainted;
//  - ConvertirATipo2 and ConvertirATipo1 over 64 Mi characters against a plain 256-entry lookup.
//
//   orlaveta-bench [--rondas N] [--solo TEXT]   (N >= 10 rounds, 15 by default; only the rows
//                                               whose name holds TEXT)
//
// It judges nothing: it prints the table, with each goal beside its figure.

#include "About.h"
#include "Adornos.h"
#include "Campos.h"
#include "Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Reloj = std::chrono::steady_clock;

const char* Cumple(bool cumple)
{
    return cumple ? "met" : "MISSED";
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

// ---------------------------------------------------------------------------------------------
// Start-up, from outside: a fresh process per run.

struct Arranque {
    double segundos = 0;
    double mib = 0;
};

long long Ahora()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Starts `argumentos` with the first-paint probe preloaded, on the offscreen platform; the time
// runs from just before the process is created until the probe sees the first paint.
Arranque Arrancar(const std::vector<std::string>& argumentos)
{
    std::vector<std::string> entorno;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0 && std::strncmp(*e, "LD_PRELOAD=", 11) != 0)
            entorno.emplace_back(*e);
    }
    entorno.emplace_back("QT_QPA_PLATFORM=offscreen");
    entorno.emplace_back("LD_PRELOAD=" ORLAVETA_SONDA);
    std::vector<char*> envp;
    for (std::string& e : entorno)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> copia = argumentos;
    std::vector<char*> argv;
    for (std::string& a : copia)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int tubo[2];
    if (pipe(tubo) != 0) {
        std::perror("pipe");
        std::exit(EXIT_FAILURE);
    }
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_adddup2(&acciones, tubo[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&acciones, tubo[0]);
    posix_spawn_file_actions_addclose(&acciones, tubo[1]);

    pid_t hijo = 0;
    const long long inicio = Ahora();
    if (posix_spawn(&hijo, argv[0], &acciones, nullptr, argv.data(), envp.data()) != 0) {
        std::perror(argv[0]);
        std::exit(EXIT_FAILURE);
    }
    posix_spawn_file_actions_destroy(&acciones);
    close(tubo[1]);
    std::string salida;
    char bloque[256];
    for (ssize_t leidos; (leidos = read(tubo[0], bloque, sizeof bloque)) > 0;)
        salida.append(bloque, static_cast<std::size_t>(leidos));
    close(tubo[0]);
    int estado = 0;
    rusage uso {};
    wait4(hijo, &estado, 0, &uso);
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0 || salida.empty()) {
        std::fprintf(stderr, "orlaveta-bench: %s did not reach its first paint\n", argv[0]);
        std::exit(EXIT_FAILURE);
    }
    return {static_cast<double>(std::atoll(salida.c_str()) - inicio) / 1e9, static_cast<double>(uso.ru_maxrss) / 1024};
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

struct Caso {
    const char* nombre;
    // Puts the window in the state the measured step starts from; not timed.
    std::function<void()> preparar;
    std::function<void()> manejador;
    std::function<void()> suelo;
    // What the step changes on screen, repainted after either.
    std::vector<QWidget*> repintar;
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
    Manejadores()
    {
        ventana_.Sorteo = [] { return std::size_t {3}; };
        ventana_.show();
        ventana_.activateWindow();
        QCoreApplication::processEvents();
    }

    std::vector<Fila> Medir(int rondas, const std::string& solo)
    {
        struct Medida {
            Caso caso;
            qsizetype tamano;
            std::vector<double> razones, suelos, medidos;
        };
        std::vector<Medida> medidas;
        for (const qsizetype n : {qsizetype(1000), qsizetype(10000), qsizetype(100000)}) {
            for (Caso& caso : Casos(n)) {
                if (std::string(caso.nombre).find(solo) != std::string::npos)
                    medidas.push_back({std::move(caso), n, {}, {}, {}});
            }
        }
        // Every round measures every row, so that the three sizes of one handler meet the same
        // machine and their growth means something; in each round the handler and its floor take
        // turns at going first, so that neither always finds the caches warm.
        for (int ronda = 0; ronda < rondas; ++ronda) {
            for (Medida& m : medidas) {
                double manejador = 0, suelo = 0;
                for (int vez = 0; vez < 2; ++vez) {
                    const bool elManejador = (vez == 0) == (ronda % 2 == 0);
                    (elManejador ? manejador : suelo)
                        = Una(m.caso, elManejador ? m.caso.manejador : m.caso.suelo, m.tamano < 100000 ? 5 : 1);
                }
                m.razones.push_back(manejador / suelo);
                m.suelos.push_back(suelo);
                m.medidos.push_back(manejador);
            }
        }
        std::vector<Fila> filas;
        for (const Medida& m : medidas)
            filas.push_back({m.caso.nombre, m.tamano, Mediana(m.suelos), Mediana(m.medidos), Mediana(m.razones)});
        return filas;
    }

private:
    // The step, `veces` times from its starting state: the mean time of the step and the repaint.
    double Una(const Caso& caso, const std::function<void()>& paso, int veces)
    {
        double total = 0;
        for (int vez = 0; vez < veces; ++vez) {
            caso.preparar();
            QCoreApplication::processEvents();
            total += Segundos([&] {
                paso();
                QCoreApplication::sendPostedEvents();
                for (QWidget* widget : caso.repintar)
                    widget->repaint();
            });
        }
        return total / veces;
    }

    void Estilo(QRadioButton* tipo)
    {
        // The switch converts whatever the preview holds: empty, it costs nothing.
        ventana_.TxtPrevAdorno2->clear();
        tipo->setChecked(true);
    }

    void Previa(const QString& texto)
    {
        ventana_.TxtPrevAdorno2->setText(texto);
        ventana_.TxtPrevAdorno2->setCursorPosition(0);
    }

    void Nick(const QString& texto)
    {
        ventana_.TxtNick->setText(texto);
        ventana_.TxtNick->setFocus();
        ventana_.TxtNick->setCursorPosition(static_cast<int>(texto.size()));
    }

    void Memo(const QString& texto)
    {
        MemoTexto* memo = ventana_.MemoPrevAdorno1;
        if (memo->document()->toRawText() != texto)
            memo->setPlainText(texto);
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
    }

    std::vector<Caso> Casos(qsizetype n)
    {
        TFrmPrincipal* v = &ventana_;
        const QString nick = TextoDe(n);
        const QString tipo1 = DeCaracteres(orlaveta::ComponerNick(3, ACaracteres(nick)));
        const QString tipo2 = DeCaracteres(orlaveta::ConvertirATipo2(ACaracteres(tipo1)));
        const QString deVuelta = DeCaracteres(orlaveta::ConvertirATipo1(ACaracteres(tipo2)));
        const QString nickMenosUno = nick.chopped(1);
        const int fila = 7;
        const QString entrada = v->ListBox4->item(fila)->text();
        const std::vector<QWidget*> panel2 = {v->TxtNick, v->TxtPrevAdorno2};
        const std::vector<QWidget*> panel1 = {v->MemoPrevAdorno1->viewport()};

        return {
            {"Crear adorno, Tipo 1",
                [=, this] {
                    Estilo(v->RadBtnTipo1);
                    Nick(nick);
                },
                [v] { v->BtnCrearAdornoClick(); }, [=, this] { Previa(tipo1); }, panel2},
            {"Crear adorno, Tipo 2",
                [=, this] {
                    Estilo(v->RadBtnTipo2);
                    Nick(nick);
                },
                [v] { v->BtnCrearAdornoClick(); }, [=, this] { Previa(tipo2); }, panel2},
            {"Tipo 1 -> Tipo 2",
                [=, this] {
                    Estilo(v->RadBtnTipo1);
                    Nick(nick);
                    Previa(tipo1);
                },
                [v] { v->RadBtnTipo2->setChecked(true); }, [=, this] { Previa(tipo2); }, panel2},
            {"Tipo 2 -> Tipo 1",
                [=, this] {
                    Estilo(v->RadBtnTipo2);
                    Nick(nick);
                    Previa(tipo2);
                },
                [v] { v->RadBtnTipo1->setChecked(true); }, [=, this] { Previa(deVuelta); }, panel2},
            {"Retroceder (nick)",
                [=, this] {
                    Nick(nick);
                    Previa(tipo1);
                },
                [v] { v->BtnRetroceder2Click(); },
                [v, nickMenosUno] {
                    v->TxtNick->setText(nickMenosUno);
                    v->TxtNick->setCursorPosition(static_cast<int>(nickMenosUno.size()));
                },
                panel2},
            {"Copiar (nick)",
                [=, this] {
                    Nick(nick);
                    Previa(tipo1);
                },
                [v] { v->BtnCopiar2Click(); },
                [v] { QGuiApplication::clipboard()->setText(v->TxtPrevAdorno2->text()); }, panel2},
            {"Retroceder (composer)", [=, this] { Memo(nick); }, [v] { v->BtnRetroceder1Click(); },
                [v] { v->MemoPrevAdorno1->textCursor().deletePreviousChar(); }, panel1},
            {"pick from a palette",
                [=, this] {
                    Memo(nick);
                    v->ListBox4->setCurrentRow(fila);
                },
                [v] { v->ListBox4Click(); },
                [v, entrada] {
                    QTextCursor cursor = v->MemoPrevAdorno1->textCursor();
                    cursor.insertText(entrada);
                    v->MemoPrevAdorno1->setTextCursor(cursor);
                },
                panel1},
            {"Copiar (composer)", [=, this] { Memo(nick); }, [v] { v->BtnCopiar1Click(); },
                [v] { QGuiApplication::clipboard()->setText(v->MemoPrevAdorno1->toPlainText()); }, panel1},
        };
    }

    TFrmPrincipal ventana_;
    TAboutBox acercaDe_ {&ventana_};
};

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
    int rondas = 15;
    // Only the rows whose name holds this text.
    std::string solo;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rondas") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) >= 10) {
            rondas = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--solo") == 0 && i + 1 < argc) {
            solo = argv[++i];
        } else {
            std::fputs("usage: orlaveta-bench [--rondas N] [--solo TEXT]   (N >= 10)\n", stderr);
            return 2;
        }
    }
    const auto elegida = [&solo](const char* nombre) { return std::string(nombre).find(solo) != std::string::npos; };
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacion(argc, argv);

    std::printf("Orlaveta benchmark: medians over %d interleaved rounds, offscreen, each against a floor "
                "measured in the same round\n\n",
        rondas);

    if (elegida("start to first paint")) {
        // Start-up: the floor window gets the main window's size.
        QSize tamano;
        {
            TFrmPrincipal ventana;
            tamano = ventana.frameGeometry().size();
        }
        std::vector<double> razonTiempo, tiempoSuelo, tiempoPropio, memoriaSuelo, memoriaPropia, memoriaMas;
        for (int ronda = 0; ronda < rondas; ++ronda) {
            Arranque propio, suelo;
            for (int vez = 0; vez < 2; ++vez) {
                if ((vez == 0) == (ronda % 2 == 0))
                    propio = Arrancar({ORLAVETA_PROGRAMA});
                else
                    suelo = Arrancar({ORLAVETA_SUELO, std::to_string(tamano.width()), std::to_string(tamano.height())});
            }
            razonTiempo.push_back(propio.segundos / suelo.segundos);
            tiempoSuelo.push_back(suelo.segundos);
            tiempoPropio.push_back(propio.segundos);
            memoriaSuelo.push_back(suelo.mib);
            memoriaPropia.push_back(propio.mib);
            memoriaMas.push_back(propio.mib - suelo.mib);
        }
        const double tiempo = Mediana(razonTiempo);
        const double memoria = Mediana(memoriaMas);
        std::printf("%-28s %7s %15s %15s %10s   %s\n", "start-up", "", "floor", "Orlaveta", "ratio", "goal");
        std::printf("%-28s %7s %12.1f ms %12.1f ms %9.3fx   <= 1.05x    %s\n", "start to first paint", "",
            Mediana(tiempoSuelo) * 1e3, Mediana(tiempoPropio) * 1e3, tiempo, Cumple(tiempo <= 1.05));
        std::printf("%-28s %7s %11.1f MiB %11.1f MiB %+6.1f MiB   <= +3 MiB   %s\n", "peak memory (RSS)", "",
            Mediana(memoriaSuelo), Mediana(memoriaPropia), memoria, Cumple(memoria <= 3));
        std::fflush(stdout);
    }

    std::vector<Fila> manejadores;
    {
        Manejadores medir;
        manejadores = medir.Medir(rondas, solo);
    }
    if (!manejadores.empty()) {
        std::printf("\n%-28s %7s %15s %15s %10s   %s\n", "handler, repaint included", "chars", "floor", "Orlaveta",
            "ratio", "goal <= 1.1x, and x10 per x10 characters");
    }
    for (std::size_t i = 0; i < manejadores.size(); ++i) {
        const Fila& f = manejadores[i];
        // Linear: ten times the text takes at most ten times as long, give or take a fifth; a
        // floor that grows less than that (fixed costs) sets the bar too.
        std::string crecimiento;
        bool lineal = true;
        for (std::size_t j = 0; j < i; ++j) {
            if (manejadores[j].que == f.que && manejadores[j].tamano * 10 == f.tamano) {
                const double propio = f.medido / manejadores[j].medido;
                const double suelo = f.suelo / manejadores[j].suelo;
                lineal = propio <= std::max(10.0, suelo) * 1.2;
                char texto[64];
                std::snprintf(texto, sizeof texto, "x%.1f (floor x%.1f)", propio, suelo);
                crecimiento = texto;
            }
        }
        std::printf("%-28s %7lld %12.3f ms %12.3f ms %9.3fx   %-21s %s\n", f.que.c_str(),
            static_cast<long long>(f.tamano), f.suelo * 1e3, f.medido * 1e3, f.razon, crecimiento.c_str(),
            Cumple(f.razon <= 1.1 && lineal));
    }
    std::fflush(stdout);

    const std::vector<Fila> conversiones = elegida("ConvertirATipo") ? MedirConversiones(rondas) : std::vector<Fila>();
    if (!conversiones.empty()) {
        std::printf("\n%-28s %7s %15s %15s %10s   %s\n", "conversion of 64 Mi chars", "", "256-entry map", "Orlaveta",
            "ratio", "goal >= 0.5x the throughput");
    }
    for (const Fila& f : conversiones) {
        std::printf("%-28s %7s %8.0f Mchar/s %8.0f Mchar/s %9.3fx   %-21s %s\n", f.que.c_str(), "", f.suelo / 1e6,
            f.medido / 1e6, f.razon, "", Cumple(f.razon >= 0.5));
    }
    return EXIT_SUCCESS;
}
