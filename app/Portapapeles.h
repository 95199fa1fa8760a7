#pragma once

class QApplication;

// On X11 and on wlroots' Wayland compositors the copied text lives only as long as its owner. At
// quit, when no clipboard manager takes the text over, it goes to a small keeper of its own
// (guardian/) that serves it until another program copies something; the program itself quits at
// once.
void ConservarElPortapapelesAlSalir(QApplication& aplicacion);
