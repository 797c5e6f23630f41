// Launch links handled by the running game: their popups, the progress they restore, the wait
// for the signed-in player, and "play" links.
#include <gtest/gtest.h>

#include <fstream>

#include "Classes/DrawScene.h"
#include "Classes/GameScene.h"
#include "Classes/MessageQueue.h"
#include "Classes/MyResources.h"
#include "Classes/Package.h"
#include "Classes/Popup.h"
#include "Classes/TitleScene.h"
#include "Classes/UserData.h"
#include "Classes/logic/PuzzleProgress.h"
#include "engine/Label.h"
#include "engine/base/Base64.h"
#include "engine/base/UserDefault.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeJava.h"
#include "tests/support/Harness.h"
#include "tests/support/ProgressArray.h"
#include "tests/support/TempDir.h"

using Entry = PuzzleProgress::Entry;
using Key = engine::EventKeyboard::KeyCode;

namespace {

// Encodes the progress array of the times as base64, then swaps the three characters that are
// reserved in URLs: '+' becomes '-', '/' becomes '_' and the padding '=' becomes '.'. The result
// can stand in a query as it is.
std::string modifiedBase64(const std::vector<int32_t>& times) {
    std::string text = engine::base64Encode(testing_support::progressArray(times));
    for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c == '=' ? '.' : c;
    return text;
}

class LaunchLinkScreen : public ::testing::Test {
protected:
    // The resource and queue singletons exist before the title scene runs, and items.json gives
    // the temporary directory an empty item list. A failed ASSERT here makes gtest skip the test
    // body.
    void SetUp() override {
        MyResources::getInstance();
        MessageQueue::getInstance();
        std::ofstream(dir.file("items.json")) << "{\"items\": []}";
        ASSERT_TRUE(h.runScene(TitleScene::createScene()));
    }
    static UserData* ud() { return UserData::getInstance(); }
    // The body an error popup must have: the code, an empty line, then the localized "error_desc"
    // text. A code may carry details of its own, as in "err_auth_user\n(bob/ann)".
    static std::string error(const std::string& code) {
        return code + "\n\n" + MyResources::getInstance()->getString("error_desc");
    }
    // The body texts of the popups shown, bottom first; the popups are closed.
    std::vector<std::string> takePopups() {
        // Frames run before the popups are read, so one that opens a frame after the call is still
        // seen.
        h.step(2);
        std::vector<std::string> texts;
        const std::string title = MyResources::getInstance()->getString("error");
        const std::string success = MyResources::getInstance()->getString("success");
        // The two titles and labels of at most three bytes are dropped. Any other label counts as
        // a body, so a new long label in a popup would change the returned list.
        for (Popup* p : Popup::getPopups())
            for (engine::Label* l : h.findAllByType<engine::Label>(p))
                if (l->getString().size() > 3 && l->getString() != title && l->getString() != success)
                    texts.push_back(l->getString());
        // Each back key gets 30 frames to close a popup. The limit of 20 rounds keeps a popup that
        // stays open from hanging the test.
        for (int i = 0; i < 20 && !Popup::getPopups().empty(); ++i) {
            h.keyTap(Key::KEY_BACK);
            h.step(30);
        }
        return texts;
    }
    // Takes the puzzle's key from a freshly built package and looks it up in the stored data, so
    // it shows what was saved and not what a scene holds. A default Entry stands for no progress;
    // index must be below the package's puzzle count.
    static Entry animals(size_t index) {
        Package p("animals", true);
        return PuzzleProgress::entryOf(ud()->loadDataForPkg("animals"), p._puzzles[index].name);
    }
    // The user goes into the link unchanged, so a name with a space must arrive here already
    // escaped, as "Ann%20Lee".
    std::string recovery(const std::string& user, const std::vector<int32_t>& times,
                         const std::string& pkg = "animals") {
        return "pulo://" + user + "@pkgs/" + pkg + "/recover?data=" + modifiedBase64(times);
    }

    // Members are destroyed in reverse order: the harness goes first, while the directory and the
    // log capture still exist.
    testing_support::CapturedLog log;
    testing_support::TempDir dir;
    engine::test::Harness h;
};

TEST_F(LaunchLinkScreen, EveryErrorShowsItsCodeAndChangesNothing) {
    // With a player known, the recovery links below are answered at once instead of waiting for a
    // sign-in.
    ud()->setGpgUser("g1", "ann");
    struct Case {
        std::string url;
        std::string shown;
    };
    // Each link fails at a different point. "bob" is not the signed-in "ann"; "animals?data=AQ"
    // has data but no action; "%%" is no valid escape and counts as no data; "AQIDB" has five
    // characters, a length base64 cannot have. The play link fails with a text of its own, without
    // code or description.
    const std::vector<Case> cases = {
        {"no scheme here", error("err_no_scheme")},
        {"pulo://ann", error("err_no_user")},
        {recovery("bob", {4000}), error("err_auth_user\n(bob/ann)")},
        {"pulo://ann@pkgs/animals?data=AQ", error("err_no_action")},
        {"pulo://ann@pkgs/animals/recover", error("err_no_data")},
        {"pulo://ann@pkgs/animals/recover?data=%%", error("err_no_data")},
        {"pulo://ann@pkgs/animals/recover?data=AQIDB", error("err_decode_data")},
        {recovery("ann", {4000}, "pkg_absent"), error("err_load_pkg")},
        {recovery("ann", {4000}, "a.b"), error("err_load_pkg")},
        {"pulo://play?img=../../x&title=t", MyResources::getInstance()->getString("cannot_show_puzzle")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        ud()->handleUrlScheme(c.url);
        // Exactly one popup is expected, and taking it closes it, so the next case starts with
        // none.
        EXPECT_EQ(takePopups(), std::vector<std::string>{c.shown});
        EXPECT_EQ(animals(0), Entry());
    }
    ud()->handleUrlScheme("pulo://hellothere");
    EXPECT_TRUE(takePopups().empty());
}

TEST_F(LaunchLinkScreen, ARecoveryTakesTheLinksBetterTimesAndStoresThem) {
    struct Case {
        std::string player;
        std::string user;  // as the link carries it
    };
    for (const Case& c : {Case{"Ann Lee", "Ann%20Lee"}, Case{"player1", "player1"}, Case{"hello", "hello"}}) {
        SCOPED_TRACE(c.player);
        // Progress is emptied in each round, so the entry found later can only come from this
        // round's link.
        ud()->saveDataForPkg("animals", {});
        ud()->setGpgUser("g1", c.player);
        // Position in the list is the puzzle's index: 0 leaves puzzle 0 without an entry, 4000
        // makes puzzle 1 cleared with that time.
        ud()->handleUrlScheme(recovery(c.user, {0, 4000}));
        EXPECT_EQ(takePopups(),
                  std::vector<std::string>{MyResources::getInstance()->getString("success_desc")});
        UserData::destroyInstance();  // read back from the file
        EXPECT_EQ(animals(1), (Entry{true, 4000, 0}));
        EXPECT_EQ(animals(0), Entry());
    }
}

TEST_F(LaunchLinkScreen, OnlyTheNewestRecoveryLinkWaitsAndRunsOnceThePlayerIsKnown) {
    // No player is set yet, so both links are held back. They fill different puzzles, 0 and 1,
    // which shows afterwards which of them ran.
    ud()->handleUrlScheme(recovery("ann", {9000}));
    ud()->handleUrlScheme(recovery("ann", {0, 4000}));
    h.step(5);
    EXPECT_TRUE(takePopups().empty());
    ud()->setGpgUser("g1", "ann");
    EXPECT_EQ(takePopups(), std::vector<std::string>{MyResources::getInstance()->getString("success_desc")});
    EXPECT_EQ(animals(0), Entry()) << "the older link is gone";
    EXPECT_EQ(animals(1), (Entry{true, 4000, 0}));
    // The link was used up when it ran; later frames must not repeat it.
    h.step(5);
    EXPECT_TRUE(takePopups().empty());
}

TEST_F(LaunchLinkScreen, ADeclinedSignInAnswersTheWaitingLinkOnce) {
    ud()->handleUrlScheme(recovery("ann", {4000}));
    // Declining answers the held link with err_no_user and drops it, so the second call below
    // finds nothing to answer.
    ud()->declinePendingLink();
    EXPECT_EQ(takePopups(), std::vector<std::string>{error("err_no_user")});
    ud()->declinePendingLink();
    EXPECT_TRUE(takePopups().empty());
    // While declined, a new link is answered at once.
    engine::UserDefault::getInstance()->setBoolForKey("gpg_cancelled", true);
    ud()->handleUrlScheme(recovery("ann", {4000}));
    EXPECT_EQ(takePopups(), std::vector<std::string>{error("err_no_user")});
    // A link that was already answered does not come back with a later sign-in: no popup, and
    // puzzle 0 keeps its empty entry.
    ud()->setGpgUser("g1", "ann");
    EXPECT_TRUE(takePopups().empty());
    EXPECT_EQ(animals(0), Entry());
}

TEST_F(LaunchLinkScreen, APlayLinkOpensTheSharedPuzzleUnlessOneIsInPlay) {
    const std::string code = "CgoAAAAAAAAAAAAA____";  // a 10 x 10 code
    ud()->handleUrlScheme("pulo://play?img=" + code + "&title=Shared");
    ASSERT_TRUE(h.stepUntilTransitionDone());
    h.step(30);
    GameScene* game = h.findByType<GameScene>();
    ASSERT_NE(game, nullptr);
    // The first game is still open, so this link is only logged. Comparing the scene pointers
    // shows that the game was kept and not replaced by a new one.
    ud()->handleUrlScheme("pulo://play?img=" + code + "&title=Again");
    h.step(30);
    EXPECT_TRUE(log.contains("pulo://play ignored"));
    EXPECT_EQ(h.findByType<GameScene>(), game);
}

TEST_F(LaunchLinkScreen, APlayLinkWaitsOutThePuzzleMaker) {
    // The drawing scene replaces the title scene from SetUp. A play link arriving now is dropped
    // with the same log line as during a game, and the drawing stays open.
    ASSERT_TRUE(h.runScene(DrawScene::createScene(10)));
    ud()->handleUrlScheme("pulo://play?img=CgoAAAAAAAAAAAAA____&title=Shared");
    h.step(30);
    EXPECT_TRUE(log.contains("pulo://play ignored"));
    EXPECT_NE(h.findByType<DrawScene>(), nullptr);
    EXPECT_EQ(h.findByType<GameScene>(), nullptr);
}

TEST_F(LaunchLinkScreen, ThePendingLinkIsFetchedClearedAndLoggedWithoutThePlayer) {
    testing_support::FakeJava java;
    java.addActivity("getUrlScheme", "()Ljava/lang/String;",
                     platform::JavaValue(std::string("pulo://Ann@pkgs/x")));
    java.addActivity("setUrlScheme", "(Ljava/lang/String;)V");
    ud()->setGpgUser("g1", "Ann");
    // An empty URL means that the link is to be fetched from the Java activity with getUrlScheme.
    // It is then cleared there with an empty string, so it is not handed out a second time.
    ud()->handleUrlScheme("");
    // The user part is masked in the log, while the rest of the link stays readable.
    EXPECT_TRUE(log.contains("handle url: pulo://***@pkgs/x"));
    ASSERT_EQ(java.callsOf("setUrlScheme").size(), 1u);
    EXPECT_EQ(std::get<std::string>(java.callsOf("setUrlScheme")[0].args[0]), "");
    EXPECT_EQ(takePopups(), std::vector<std::string>{error("err_no_action")});
}

}  // namespace
