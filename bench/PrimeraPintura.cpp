// Loaded with LD_PRELOAD into a Qt program that the benchmark starts: once the first window has
// been painted and put on screen, writes the monotonic clock (nanoseconds) to standard output and
// ends the process. The program itself is the released binary, unchanged.

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

class Vigia : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        switch (evento->type()) {
        case QEvent::Paint:
            ++pinturas_;
            return false;
        case QEvent::Expose:
        case QEvent::UpdateRequest: {
            if (!objeto->isWindowType())
                return false;
            // Qt paints the widgets and hands the picture to the platform while the window handles
            // this event: let it, and look at the clock when it is done.
            const long long antes = pinturas_;
            objeto->event(evento);
            if (pinturas_ > antes && static_cast<QWindow*>(objeto)->isExposed()) {
                timespec ahora {};
                clock_gettime(CLOCK_MONOTONIC, &ahora);
                std::printf("%lld\n", static_cast<long long>(ahora.tv_sec) * 1000000000LL + ahora.tv_nsec);
                std::fflush(stdout);
                std::_Exit(EXIT_SUCCESS);
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    long long pinturas_ = 0;
};

void Vigilar()
{
    QCoreApplication::instance()->installEventFilter(new Vigia(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Vigilar)
