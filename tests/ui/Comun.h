#pragma once

// What several widget tests share: typing as a user types, a field's selection as one value, and
// Qt's own texts in Spanish, loaded as the program loads them.

#include <QApplication>
#include <QInputMethodEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMetaType>
#include <QPlainTextEdit>
#include <QString>
#include <QTest>
#include <QTranslator>

// Types a text into a widget: plain ASCII key by key, everything else the way an input method
// delivers it, one committed character at a time.
inline void Escribir(QWidget* campo, QStringView texto)
{
    for (qsizetype i = 0; i < texto.size();) {
        const qsizetype n = texto[i].isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
        const QString caracter = texto.mid(i, n).toString();
        if (n == 1 && caracter[0].unicode() >= 0x20 && caracter[0].unicode() < 0x7F) {
            QTest::keyClick(campo, static_cast<char>(caracter[0].unicode()));
        } else {
            QInputMethodEvent entrada;
            entrada.setCommitString(caracter);
            QApplication::sendEvent(campo, &entrada);
        }
        i += n;
    }
}

// A selection as the field holds it: the anchor and the caret, in UTF-16 units as Qt counts.
struct Seleccion {
    int ancla = 0;
    int cursor = 0;
    bool operator==(const Seleccion&) const = default;
};
Q_DECLARE_METATYPE(Seleccion)

inline Seleccion SeleccionDe(const QPlainTextEdit* campo)
{
    const QTextCursor cursor = campo->textCursor();
    return {cursor.anchor(), cursor.position()};
}

inline Seleccion SeleccionDe(const QLineEdit* campo)
{
    const int cursor = campo->cursorPosition();
    if (!campo->hasSelectedText())
        return {cursor, cursor};
    return {cursor == campo->selectionStart() ? campo->selectionEnd() : campo->selectionStart(), cursor};
}

namespace QTest {
template <> inline char* toString(const Seleccion& s)
{
    using namespace Qt::StringLiterals;
    return qstrdup(qPrintable(u"anchor %1, caret %2"_s.arg(s.ancla).arg(s.cursor)));
}
} // namespace QTest

// As the program does: Qt's own texts (the message box's button, the context menus) in Spanish.
// False when Qt's Spanish translation is not installed.
inline bool CargarTraduccionDeQt()
{
    using namespace Qt::StringLiterals;
    auto* traductor = new QTranslator(qApp);
    if (!traductor->load(QLocale(QLocale::Spanish, QLocale::Spain), u"qtbase"_s, u"_"_s,
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(traductor);
    return true;
}
