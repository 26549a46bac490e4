#include "app/u_main.h"

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Panel Snap SE v.0.96"));
}
