#pragma once

// The program run as main() runs it, for the walks: a fresh store in a temporary folder
// and the real main window, shown and driven with real input. A walk's fixture derives
// from ProgramWalk, installs what it notes of the messages, starts the program and, on
// a first start, picks the edition a new user picks.

#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class CustomAlert;
class MainWindow;
class QWidget;
class StartUp;

class ProgramWalk : public ::testing::Test {
protected:
    ProgramWalk();
    ~ProgramWalk() override;

    // Points the documents and downloads folders into the walk's temporary folder.
    void SetUp() override;
    // Stops the program if it runs, then lets go of the message sink and the folders.
    void TearDown() override;

    // The program's start on the walk's store: the store opened as main() opens it, the
    // window shown at `size` and its first route opened.
    ::testing::AssertionResult startProgram(QSize size = QSize(1280, 800));
    // The window gone without asking anyone, then the store and every provider let go.
    void stopProgram();
    // The first start's choice of edition: `card` clicked on the app-type page, and the
    // route `landing` reached.
    ::testing::AssertionResult chooseEdition(const QString &card, const QString &landing);

    // The route on top, and its screen.
    QString route() const;
    QWidget *screen() const;
    // Waits up to ms for `name` to be the route on top.
    ::testing::AssertionResult reaches(const QString &name, int ms = 10000) const;

    // Every snack the program shows from now on is shown and kept in `told`.
    void noteSnacks();

    // The program's question asking `text`, while it shows.
    static CustomAlert *shownQuestion(const QString &text);

    QTemporaryDir dir;
    std::unique_ptr<StartUp> startUp;
    std::unique_ptr<MainWindow> window;
    QStringList told; // what noteSnacks kept
};
