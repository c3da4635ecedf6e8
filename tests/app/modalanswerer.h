#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QVector>

#include <functional>

struct ShownBox
{
    QMessageBox::Icon icon;
    QString title;
    QString text;
    // Whether the busy cursor was shown over the box.
    bool busyCursor = false;
};

// Answers every modal dialog, so no test ever waits on one: message boxes are recorded and
// closed, any other dialog gets the test's answer (or is cancelled).
class ModalAnswerer : public QObject
{
public:
    ModalAnswerer()
    {
        connect(&poll, &QTimer::timeout, this, &ModalAnswerer::answer);
        poll.start(10);
    }

    QVector<ShownBox> boxes;
    std::function<void(QDialog *)> dialogAnswer;

private:
    void answer()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes.append({box->icon(), box->windowTitle(), box->text(),
                          QApplication::overrideCursor() != nullptr});
            box->done(QMessageBox::Ok);
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            if (dialogAnswer)
                dialogAnswer(dialog);
            else
                dialog->reject();
        }
    }

    QTimer poll;
};
