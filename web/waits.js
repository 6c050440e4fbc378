// The game's waits in the browser (src/web.cpp awaits them): a sleep to a
// moment of performance.now(), and the still screens' rest until something
// may have changed. No timer runs while the game rests, and none, with no
// frame drawn, while the page is hidden; the music stops with it. The touch
// controls' presses wait here until the game takes them.
var quovixWaits = (() => {
  let resumeGame = null; // ends the wait in progress
  let wakeAt = null;     // when a sleep ends; null while resting
  let timer = 0;
  const presses = [];
  // A timer set from a timer's callback is held back 4 ms or more once they
  // nest: every timer's end goes on from a message instead, and the timer
  // set next (by the game, or below) is nobody's child.
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    if (document.hidden) return;
    if (wakeAt !== null && performance.now() < wakeAt) {
      setTimer();
      return;
    }
    const resume = resumeGame;
    resumeGame = null;
    if (resume) resume();
  };
  function endWait() {
    clearTimeout(timer);
    timer = 0;
    channel.port2.postMessage(0);
  }
  // A timer counts whole milliseconds from when it is set, and comes a tenth
  // to four tenths of a millisecond after them. The game's sleeps end in the
  // millisecond after wakeAt: the timer of whole milliseconds that comes in
  // it, seldom after it, and up to a few tenths before it, in which case the
  // rest is waited for by timers of no delay.
  const LATE_AT_MOST_MS = 0.45;
  function setTimer() {
    if (document.hidden || !resumeGame || wakeAt === null) return;
    timer = setTimeout(endWait, Math.max(0, Math.floor(wakeAt + LATE_AT_MOST_MS - performance.now())));
  }
  function somethingCame() {
    if (resumeGame && wakeAt === null && !document.hidden) endWait();
  }
  ["keydown", "keyup", "resize", "gamepadconnected", "gamepaddisconnected"].forEach(
    (type) => window.addEventListener(type, somethingCame, true));
  document.addEventListener("fullscreenchange", somethingCame);

  function audioContext() { return Module.SDL2 && Module.SDL2.audioContext; }
  let musicWasOn = false;
  document.addEventListener("visibilitychange", () => {
    const context = audioContext();
    if (document.hidden) {
      clearTimeout(timer);
      timer = 0;
      musicWasOn = !!context && context.state === "running";
      if (musicWasOn) context.suspend();
      return;
    }
    if (musicWasOn && context) context.resume();
    if (wakeAt === null) somethingCame();
    else setTimer();
  });

  return {
    sleepUntil(at) {
      return new Promise((resume) => { resumeGame = resume; wakeAt = at; setTimer(); });
    },
    rest() {
      return new Promise((resume) => { resumeGame = resume; wakeAt = null; });
    },
    // A touch control's press or release of one of the handheld's buttons.
    press(button, down) {
      presses.push(2 * button + (down ? 1 : 0));
      somethingCame();
    },
    hasPress() { return presses.length > 0; },
    takePress() { return presses.length > 0 ? presses.shift() : -1; },
  };
})();
Module.quovixWaits = quovixWaits;
