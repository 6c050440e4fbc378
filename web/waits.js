// The game's waits in the browser (src/web.cpp awaits them): a sleep to a
// moment of performance.now(), and the still screens' rest until something
// may have changed. No timer runs while the game rests, and none, with no
// frame drawn, while the page is hidden; the music stops with it. The sound
// rests too while the game rests with nothing sounding. The touch controls'
// presses wait here until the game takes them.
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
    if (wakeAt !== null && exact && performance.now() < wakeAt) {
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
    wakeSound();
    channel.port2.postMessage(0);
  }
  // A timer counts whole milliseconds from when it is set (the rest of its
  // delay is dropped) and comes a tenth to four tenths of a millisecond
  // after them; where in the game's millisecond it comes is where the timer
  // was set, and only which millisecond can be chosen. A sleep before a
  // frame that is drawn ends within the millisecond of the tick counter
  // that begins at wakeAt: its timer comes in it or up to a few tenths of a
  // millisecond before it, the rest waited for by timers of no delay (each
  // a few hundredths of a millisecond), and seldom after it. Any other sleep has one timer
  // that comes in that millisecond or the next.
  const LATE_AT_MOST_MS = 0.6;
  let exact = false;
  function setTimer() {
    if (document.hidden || !resumeGame || wakeAt === null) return;
    const left = wakeAt - performance.now();
    timer = setTimeout(endWait, Math.max(0, exact ? Math.floor(left + LATE_AT_MOST_MS) : Math.ceil(left)));
  }
  function somethingCame() {
    if (resumeGame && wakeAt === null && !document.hidden) endWait();
  }
  ["keydown", "keyup", "resize", "gamepadconnected", "gamepaddisconnected"].forEach(
    (type) => window.addEventListener(type, somethingCame, true));
  document.addEventListener("fullscreenchange", somethingCame);

  // The sound rests while the page is hidden, and while the game rests with
  // nothing sounding: no beep on a channel, no music, and the last buffers
  // made silent, so that what was mixed before has been heard. Only a sound
  // that has run (the browser starts it at the player's first press) is
  // suspended and resumed here; it is woken as soon as the wait ends, before
  // the game can mix anything new.
  const SILENT_BUFFERS_HEARD = 3; // the buffer made now, the one playing, one in the output
  let soundStarted = false;
  let soundAsleep = false;
  let silentBuffers = 0;
  let watchedNode = null;
  function audioContext() { return Module.SDL2 && Module.SDL2.audioContext; }
  function settleSound() {
    const context = audioContext();
    if (!context) return;
    if (context.state === "running") soundStarted = true;
    if (!soundStarted) return;
    const rest = document.hidden || soundAsleep;
    if (rest && context.state === "running") context.suspend();
    else if (!rest && context.state === "suspended") context.resume();
  }
  function wakeSound() {
    silentBuffers = 0;
    if (!soundAsleep) return;
    soundAsleep = false;
    settleSound();
  }
  function silent(buffer) {
    for (let c = 0; c < buffer.numberOfChannels; c++)
      if (buffer.getChannelData(c).some((sample) => sample !== 0)) return false;
    return true;
  }
  // After the mixer has filled a buffer: while the game rests, is anything
  // left to hear?
  function afterBufferMade(event) {
    if (!resumeGame || wakeAt !== null || soundAsleep) return;
    if (Module._web_sound_playing() || !silent(event.outputBuffer)) {
      silentBuffers = 0;
      return;
    }
    if (++silentBuffers < SILENT_BUFFERS_HEARD) return;
    soundAsleep = true;
    settleSound();
  }
  function watchBuffers() {
    const context = audioContext();
    const node = Module.SDL2 && Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode;
    if (!node || node === watchedNode) return;
    watchedNode = node;
    node.addEventListener("audioprocess", afterBufferMade);
    // Started by someone else (the first press, a touch's end) while it
    // should rest.
    context.addEventListener("statechange", settleSound);
  }

  document.addEventListener("visibilitychange", () => {
    if (document.hidden) {
      clearTimeout(timer);
      timer = 0;
      settleSound();
      return;
    }
    if (wakeAt === null) somethingCame();
    else setTimer();
    settleSound();
  });

  return {
    sleepUntil(at, beforeDrawnFrame) {
      exact = beforeDrawnFrame;
      return new Promise((resume) => { resumeGame = resume; wakeAt = at; setTimer(); });
    },
    rest() {
      watchBuffers();
      silentBuffers = 0;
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
