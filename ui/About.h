#pragma once

#include "Escala.h"

#include <QDialog>
#include <QPoint>

#include <optional>

class QKeyEvent;
class QLabel;
class QPushButton;

// The About box: the program's name, version, author and comment, taken once from the main window.
// Modal, fixed size, closed by "Aceptar" (result Accepted) or by the title bar (result Rejected);
// Escape does nothing.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    // The controls, each with its name as object name.
    QLabel* LblAppName = nullptr;
    QLabel* LblAppVersion = nullptr;
    QLabel* LblAppAuthor = nullptr;
    QLabel* LblAppComments = nullptr;
    QPushButton* OKButton = nullptr;

    // A length of the dialog's design (made for a 13-pixel line) at the font's real line height.
    int Escalar(int longitud) const;

    // Fills the caption and the labels from FrmPrincipal's identity texts.
    void FormCreate();

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Escala escala_;
    // Where the dialog's inside (its geometry, without the window manager's frame) was when last
    // closed; empty until it has been shown once.
    std::optional<QPoint> posicionAlCerrar_;
};

// The About box, from the moment its creation begins until it is destroyed.
extern TAboutBox* AboutBox;
