#include "Accesibilidad.h"

#include "NombresHablados.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

namespace {

// The property that marks a label as describing its window (DescribirConSusEtiquetas).
constexpr char DescribeSuVentana[] = "orlaveta_describe_su_ventana";

// A label that describes its window: Qt's plain label, related to the window as its label. Qt
// relates a label only to its buddy, and a buddy would have the label read in place of the
// buddy's own name.
class EtiquetaDeVentana : public QAccessibleWidget {
public:
    explicit EtiquetaDeVentana(QLabel* etiqueta)
        : QAccessibleWidget(etiqueta, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the label wins; without one, its visible text is the name.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto relaciones = QAccessibleWidget::relations(match);
        // `match` is a mask of the relations asked for, so the window is added only when this one
        // is among them.
        if (match & QAccessible::Labelled)
            relaciones.append({QAccessible::queryAccessibleInterface(widget()->window()), QAccessible::Labelled});
        return relaciones;
    }
};

QAccessibleInterface* FabricaDeEtiquetas(const QString& clase, QObject* objeto)
{
    // Returning null lets Qt go on to its other factories, so unmarked labels keep their usual
    // accessible object.
    if (clase != QLatin1String("QLabel") || !objeto->property(DescribeSuVentana).toBool())
        return nullptr;
    return new EtiquetaDeVentana(static_cast<QLabel*>(objeto));
}

QString TextoAccesible(QWidget* control)
{
    QAccessibleInterface* interfaz = QAccessible::queryAccessibleInterface(control);
    QAccessibleTextInterface* texto = interfaz ? interfaz->textInterface() : nullptr;
    // Yields an empty string when the control has no accessible object or that object offers no
    // text interface.
    return texto ? texto->text(0, texto->characterCount()) : QString();
}

// Sends the field's change of text to the accessibility layer, as Qt does for typing.
class HablaAlDeshacer : public QObject {
public:
    // The field becomes the parent, so this object lives exactly as long as the field it watches.
    explicit HablaAlDeshacer(QLineEdit* campo)
        : QObject(campo)
        , campo_(campo)
    {
        campo->installEventFilter(this);
        connect(campo, &QLineEdit::textChanged, this, [this] {
            if (!deshaciendo_)
                return;
            // Cleared before the event goes out: one key press accounts for one change, and later
            // changes by other means are not reported here.
            deshaciendo_ = false;
            // Only the part that changed, as a reader expects of an edit.
            const QString ahora = campo_->text();
            const qsizetype comun
                = std::mismatch(antes_.cbegin(), antes_.cend(), ahora.cbegin(), ahora.cend()).first - antes_.cbegin();
            // The common end is counted only over what the common start left, so the two never
            // overlap. From "abcd" to "abd", `comun` is 2 and `fin` is 1: "c" is removed at 2 and
            // nothing is inserted. From "aaa" to "aa", `comun` is 2 and `fin` stays 0, so one "a"
            // is removed.
            qsizetype fin = 0;
            while (fin < antes_.size() - comun && fin < ahora.size() - comun
                && antes_[antes_.size() - 1 - fin] == ahora[ahora.size() - 1 - fin])
                ++fin;
            QAccessibleTextUpdateEvent cambio(campo_, static_cast<int>(comun),
                antes_.mid(comun, antes_.size() - comun - fin), ahora.mid(comun, ahora.size() - comun - fin));
            QAccessible::updateAccessibility(&cambio);
        });
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (objeto == campo_ && evento->type() == QEvent::KeyPress) {
            const auto* tecla = static_cast<const QKeyEvent*>(evento);
            if (tecla->matches(QKeySequence::Undo) || tecla->matches(QKeySequence::Redo)) {
                deshaciendo_ = QAccessible::isActive();
                // A filter runs before the field handles the key, so this is still the text before
                // the undo.
                antes_ = campo_->text();
            } else {
                // An undo that changed nothing leaves the flag set; the next other key clears it,
                // so that typing is not reported a second time.
                deshaciendo_ = false;
            }
        }
        // The key is never consumed: the field itself does the undo.
        return false;
    }

private:
    QLineEdit* campo_;
    bool deshaciendo_ = false;
    QString antes_;
};

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// A notification that is never drawn: readers speak one as it shows, whatever has the focus. Qt
// 6.4 sends a change of name or description with the object in place of the new text, so a
// change of the focused control's description would reach a reader as nothing.
class Anunciador : public QObject {
public:
    explicit Anunciador(QWidget* ventana)
        : QObject(ventana)
    {
        setObjectName(Nombre());
    }

    static QString Nombre() { return QStringLiteral("orlaveta_anunciador"); }

    void Anunciar(const QString& titulo, const QString& texto)
    {
        titulo_ = titulo;
        texto_ = texto;
        // The texts are stored before this event, because a reader answers it by asking
        // AnunciadorAccesible::text() for them.
        QAccessibleEvent aparece(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&aparece);
    }

    const QString& Titulo() const { return titulo_; }
    const QString& Texto() const { return texto_; }

private:
    QString titulo_;
    QString texto_;
};

class AnunciadorAccesible : public QAccessibleObject {
public:
    explicit AnunciadorAccesible(Anunciador* anunciador)
        : QAccessibleObject(anunciador)
    {
    }

    // The announcer's parent is the window, which gives a reader a place for the notification in
    // the accessible tree.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(object()->parent()); }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

    QString text(QAccessible::Text t) const override
    {
        const auto* anunciador = static_cast<const Anunciador*>(object());
        switch (t) {
        case QAccessible::Name:
            return anunciador->Titulo();
        case QAccessible::Description:
            return anunciador->Texto();
        default:
            return {};
        }
    }
};

QAccessibleInterface* FabricaDeAnunciadores(const QString&, QObject* objeto)
{
    auto* anunciador = dynamic_cast<Anunciador*>(objeto);
    return anunciador ? new AnunciadorAccesible(anunciador) : nullptr;
}
#endif

} // namespace

void DescribirConSusEtiquetas(QWidget* caja, const QList<QLabel*>& etiquetas)
{
    // A static's initialiser runs once, so repeated calls do not install the factory again.
    static const bool instalada = [] {
        QAccessible::installFactory(FabricaDeEtiquetas);
        return true;
    }();
    Q_UNUSED(instalada);
    QStringList textos;
    for (QLabel* etiqueta : etiquetas) {
        // The mark must be in place before the next accessible object is made, since
        // FabricaDeEtiquetas reads it at that moment.
        etiqueta->setProperty(DescribeSuVentana, true);
        // Qt makes a label's accessible object as its text is set: the next one comes from the factory.
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(etiqueta)));
        textos.append(etiqueta->text());
    }
    // The description is a copy of the texts as they are now; a label changed later needs another
    // call.
    caja->setAccessibleDescription(textos.join(QStringLiteral(". ")));
}

void AnunciarCambio(QWidget* control)
{
    if (!QAccessible::isActive())
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Qt 6.8 and later: an announcement, which readers speak as it comes (Orca 48 says nothing of
    // a notification's showing): the control's name, then what it shows.
    QAccessibleAnnouncementEvent anuncio(
        control, control->accessibleName() + QStringLiteral(": ") + TextoAccesible(control));
    QAccessible::updateAccessibility(&anuncio);
#else
    // Before Qt 6.8, which has no announcements: the notification, shown.
    static const bool instalada = [] {
        QAccessible::installFactory(FabricaDeAnunciadores);
        return true;
    }();
    Q_UNUSED(instalada);
    auto* anunciador = static_cast<Anunciador*>(
        control->window()->findChild<QObject*>(Anunciador::Nombre(), Qt::FindDirectChildrenOnly));
    if (!anunciador)
        anunciador = new Anunciador(control->window());
    anunciador->Anunciar(control->accessibleName(), TextoAccesible(control));
#endif
}

void HablarAlDeshacer(QLineEdit* campo)
{
    new HablaAlDeshacer(campo);
}

QString TextoHablado(const QString& entrada)
{
    // The binary search below requires the table to be in ascending order of `caracter`.
    const NombreHablado* inicio = NombresHablados;
    const NombreHablado* fin = NombresHablados + NumeroDeNombresHablados;
    QStringList partes;
    QString sinNombre;
    bool algunNombre = false;
    // UCS-4 makes a character beyond the first plane one unit, so it is looked up whole and not as
    // two surrogates.
    for (const char32_t caracter : entrada.toUcs4()) {
        const NombreHablado* nombre = std::lower_bound(
            inicio, fin, caracter, [](const NombreHablado& n, char32_t c) { return n.caracter < c; });
        // lower_bound gives the first entry not below the character, possibly the end, so the end
        // is ruled out before the entry is read.
        const bool nombrado = nombre != fin && nombre->caracter == caracter;
        // A space without a name falls through: it closes the current run and adds nothing itself.
        // If only "★" had a name, N, then "ab★ cd" would give "ab", N and "cd", joined as "ab, N,
        // cd".
        if (!nombrado && !QChar::isSpace(caracter)) {
            sinNombre.append(QString::fromUcs4(&caracter, 1));
            continue;
        }
        // The exchange hands over the run and leaves `sinNombre` empty for the next one.
        if (!sinNombre.isEmpty())
            partes.append(std::exchange(sinNombre, QString()));
        if (nombrado) {
            partes.append(QString::fromUtf16(nombre->nombre.data(), nombre->nombre.size()));
            algunNombre = true;
        }
    }
    if (!sinNombre.isEmpty())
        partes.append(sinNombre);
    // Without a named character the parts are dropped, and the empty result tells NombrarEntradas
    // to leave the entry alone.
    return algunNombre ? partes.join(QStringLiteral(", ")) : QString();
}

void NombrarEntradas(QListWidget* lista)
{
    for (int i = 0; i < lista->count(); ++i) {
        QListWidgetItem* entrada = lista->item(i);
        if (const QString hablado = TextoHablado(entrada->text()); !hablado.isEmpty())
            entrada->setData(Qt::AccessibleDescriptionRole, hablado);
    }
}
