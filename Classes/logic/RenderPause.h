#pragma once

// The battery-saving render pause of a puzzle screen as a plain value: a nesting count of reasons
// to keep drawing stopped, and the pending two-frame raise. The screen runs the delays and moves
// the director's flag; this only decides.
class RenderPause {
public:
    // One more reason to pause. True when the caller should start the two-frame raise now (the
    // count left 0 and battery saving is on); `raiseToken()` names that raise.
    bool pause(bool batterySaving);
    // One reason fewer. True when the flag must be lowered at once (the count reached 0).
    bool resume();
    // At the end of the raise's delays: true when the flag should go up (the count is still
    // positive and no later resume, leave or reset has cancelled this raise).
    bool raiseDue(int token) const;
    int raiseToken() const { return _token; }

    // The screen is leaving: pending raises are dropped and later pauses raise nothing until the
    // next reset. `dropCount` also forgets the reasons still counted (the maker's exit).
    void leave(bool dropCount = false);
    // A screen entered (again) starts from nothing.
    void reset();

    int count() const { return _count; }
    bool leaving() const { return _leaving; }
    // Changes at every leave and reset: a reason opened under one stay of the screen tells by it
    // whether its end belongs to the present stay.
    int stay() const { return _stay; }

private:
    int _count = 0;
    int _token = 0;
    bool _leaving = false;
    int _stay = 0;
};
