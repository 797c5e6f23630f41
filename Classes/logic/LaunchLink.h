#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Percent decoding: "%" and two hex digits give a byte; a "%" inside an unfinished escape starts it
// again; any other character inside an escape ends the decoding (logged); an escape left
// unfinished at the end is dropped; "+" stays "+".
std::string decodePercentEncoding(const std::string& text);
// Standard Base64 with "-", "_", "." written for "+", "/", "=", decoded leniently; empty when the
// text is rejected (logged).
std::vector<uint8_t> decodeModifiedBase64(const std::string& text);
// Pieces between the delimiters, empty ones included; a trailing delimiter gives no trailing
// piece and an empty text none at all.
std::vector<std::string> split(const std::string& text, char c);

// A launch link of the app's scheme, "<scheme>://<action text>".
class LaunchLink {
public:
    enum class Kind {
        NO_SCHEME,  // no "://"
        HELLO,      // the action text begins with "hello": nothing to do
        PLAY,       // the action text begins with "play": a shared puzzle
        ACCOUNT,    // anything else needs the signed-in player (a recovery link)
    };
    struct Recovery {
        // "" when the link is a well-formed recovery; else the error code of its first fault
        // after the owner check ("err_no_user" comes before that check).
        std::string error;
        std::string user;  // percent-decoded
        std::string pkg;
        std::vector<uint8_t> data;
    };

    // A link whose text after "://" holds an "@" before its first "/" and "?" is a recovery link
    // whatever its first letters (a player may be named "player1"); otherwise the prefix tests.
    static Kind classify(const std::string& url);
    // The action text: everything after "://" ("" without one).
    static std::string actionText(const std::string& url);
    // The puzzle code of a "play" action text, as the user-puzzles page reads it.
    static std::string playCode(const std::string& action);
    static Recovery parseRecovery(const std::string& url);
    // The link for the log: all that parseRecovery would take as the player is masked.
    static std::string forLog(const std::string& url);
};
