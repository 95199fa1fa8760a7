#pragma once

#include "Escala.h"

#include <QMainWindow>

#include <cstddef>
#include <functional>

class CampoTexto;
class ListaPaleta;
class MemoTexto;
class QAction;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;

// The main window: the custom nick composer above, the quick nick below, and the menu.
class TFrmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmPrincipal(QWidget* parent = nullptr);
    ~TFrmPrincipal() override;

    // The controls, each with its name as object name.
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* BtnBorrar1 = nullptr;
    QPushButton* BtnRetroceder1 = nullptr;
    QPushButton* BtnCopiar1 = nullptr;
    ListaPaleta* ListBox1 = nullptr;
    ListaPaleta* ListBox4 = nullptr;
    ListaPaleta* ListBox2 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label2 = nullptr;
    CampoTexto* TxtNick = nullptr;
    QLabel* Label3 = nullptr;
    QRadioButton* RadBtnTipo1 = nullptr;
    QRadioButton* RadBtnTipo2 = nullptr;
    CampoTexto* TxtPrevAdorno2 = nullptr;
    QPushButton* BtnCrearAdorno = nullptr;
    QPushButton* BtnCopiar2 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* Archivo1 = nullptr;
    QAction* Salir1 = nullptr;
    QMenu* Ayuda1 = nullptr;
    QAction* Acercade1 = nullptr;
    QPushButton* BtnRetroceder2 = nullptr;
    QPushButton* BtnBorrar2 = nullptr;
    ListaPaleta* ListBox3 = nullptr;
    MemoTexto* MemoPrevAdorno1 = nullptr;

    // The program's identity, set once by FormCreate.
    QString AppName;
    QString AppVersion;
    QString AppAuthor;
    QString AppComments;

    // Where "Crear adorno" draws its ornament pair; a test puts a known draw here.
    std::function<std::size_t()> Sorteo;

    // A length of the window's design (made for a 13-pixel line) at the font's real line height.
    int Escalar(int longitud) const;

    void FormCreate();
    void Salir1Click();
    void Acercade1Click();

    void BtnCrearAdornoClick();
    void RadBtnTipo1Click();
    void RadBtnTipo2Click();
    void BtnRetroceder2Click();
    void BtnBorrar2Click();
    void BtnCopiar2Click();
    // True when the key is to be discarded.
    bool TxtNickKeyPress(const QKeyEvent* event);

    void ListBox1Click();
    void ListBox2Click();
    void ListBox3Click();
    void ListBox4Click();
    void BtnRetroceder1Click();
    void BtnBorrar1Click();
    void BtnCopiar1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CrearNickPersonalizado();
    void CrearNickRapido();
    void CrearMenu();
    void MostrarPrevia(const QString& texto);

    Escala escala_;
};

// The main window, from the moment its creation begins until it is destroyed.
extern TFrmPrincipal* FrmPrincipal;

// Inserts the list's selected entry into the custom nick preview at its caret, replacing the
// selection, and gives the preview the focus. With no entry selected nothing happens.
void InsertarElementoLista(QListWidget* lista);
