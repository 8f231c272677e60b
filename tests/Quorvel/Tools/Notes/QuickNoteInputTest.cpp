// Quick Note and the keyboard as a user meets them: the note coming on
// screen (the pointer opening the panel) asks for no keyboard; a click into
// the note asks for it, and what is typed through the window lands there.
#include "Quorvel/Foundation/KeyboardFocus.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Notes/QuickNoteFile.h"
#include "Quorvel/Tools/Notes/QuickNoteTool.h"
#include "tests/support/CaptureFixtures.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace Quorvel;
namespace UserInput = QuorvelTest::UserInput;

class QuickNoteInputTest : public CaptureFixture {};

TEST_F(QuickNoteInputTest, ShowingTakesNoKeyboardAClickIntoTheNoteDoes) {
    QuickNoteFile file(path("note.txt"));
    UserDefaults defaults(path("defaults.json"));
    LiveStatus live;
    std::vector<QWidget*> asked;
    KeyboardFocus::setHandler([&](bool take, QWidget* field) {
        if (take) asked.push_back(field);
    });
    QuickNoteTool tool(file, defaults, live);
    tool.resize(600, 260);
    tool.show();
    QApplication::processEvents();
    EXPECT_TRUE(asked.empty()) << "coming on screen asked for the keyboard";
    EXPECT_TRUE(UserInput::unreachableControls(&tool).isEmpty())
        << UserInput::unreachableControls(&tool).join("; ").toStdString();

    UserInput::click(tool.editor());
    ASSERT_FALSE(asked.empty()) << "a click into the note did not ask for the keyboard";
    EXPECT_EQ(asked.back(), tool.editor());
    UserInput::type(&tool, QStringLiteral("Buy milk"));
    EXPECT_EQ(tool.editor()->toPlainText(), QStringLiteral("Buy milk"));
    KeyboardFocus::setHandler({});
}
