#pragma once

// The application's main window as the message layer addresses it: the receiver of the
// key buttons' key events and of the skinned bars' size and docking messages. The
// program sets it when its main window exists; tests set a recording receiver.
class QObject;

// The receiver set last, while it lives; otherwise the application's first top-level
// QMainWindow; otherwise nullptr (messages to it are then dropped).
QObject* AppMainWindow();
// nullptr clears it.
void SetAppMainWindow(QObject* receiver);
