// The browser build against the native game: dist/web/ served from
// 127.0.0.1 to Debian's headless Chromium (through puppeteer-core), with the
// browser's own autoplay policy. The native frames come from the scripted
// native game (tests/web/native.script), made by tests/web/run.sh.
//   node test_web.js WEB_DIR NATIVE_SHOTS_DIR FRAME_MS TITLE_HOLD_MS
// Writes what it measured as one line "measured: ..." and exits 1 on the
// first failed check.
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const puppeteer = require("puppeteer-core");

const [webDir, shotsDir, frameMsText, titleHoldMsText] = process.argv.slice(2);
const chromium = process.env.QUOVIX_CHROMIUM || "/usr/bin/chromium";
// A frame only once more than FRAME_MS have passed: the native rate.
const nativeFps = 1000 / (Number(frameMsText) + 1);
// The title stands still for TITLE_HOLD_MS before it slides up; a gap of
// most of that between two frames is the hold.
const titleHeldMs = 0.8 * Number(titleHoldMsText);
const SETTLE_MS = 15000;

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream", ".txt": "text/plain" };

function serve(dir) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = path.join(dir, name.endsWith("/") ? name + "index.html" : name);
    if (!file.startsWith(dir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// A binary PPM as 8-bit RGB.
function readPpm(file) {
  const data = fs.readFileSync(file);
  const header = data.toString("latin1", 0, 32).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!header) throw new Error(`${file}: not a binary PPM`);
  return { width: Number(header[1]), height: Number(header[2]), rgb: data.subarray(header[0].length) };
}

// The pixels that differ at 16 bits (5, 6 and 5 bits of red, green, blue)
// between a native frame and the canvas's RGBA.
function differences(native, rgba) {
  let count = 0;
  for (let i = 0, j = 0; i < native.width * native.height; i++, j += 3) {
    if ((native.rgb[j] >> 3) !== (rgba[4 * i] >> 3) || (native.rgb[j + 1] >> 2) !== (rgba[4 * i + 1] >> 2) ||
        (native.rgb[j + 2] >> 3) !== (rgba[4 * i + 2] >> 3)) count++;
  }
  return count;
}

// A loop's pace from its frames' times: the median spacing, which a busy
// machine's occasional stall leaves alone, with the mean beside it. Where
// every frame is drawn in turn with no pause of the game's own between them
// (STEADY), three frames in four must come at the pace too: a median alone
// would pass a loop that loses every third frame.
const measured = {};
function paceCheck(what, times, fewestFrames, over, steady) {
  const gaps = times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b);
  const key = what.replace(/^(the|a) /, "");
  if (!check(times.length >= fewestFrames, `${what}: ${times.length} frames ${over}`)) return;
  const fps = (gap) => +(1000 / gap).toFixed(1);
  const median = (measured[`${key}_fps`] = fps(gaps[Math.floor(gaps.length / 2)]));
  measured[`${key}_fps_mean`] = +((1000 * gaps.length) / (times[times.length - 1] - times[0])).toFixed(1);
  const least = 0.95 * nativeFps;
  let steadyText = "";
  let steadyOk = true;
  if (steady) {
    const threeInFour = (measured[`${key}_fps_three_in_four`] = fps(gaps[Math.floor((gaps.length * 3) / 4)]));
    steadyOk = threeInFour >= least;
    steadyText = `, three frames in four at ${threeInFour} or faster`;
  }
  check(median >= least && steadyOk,
        `${what} runs at ${median} frames a second (${measured[`${key}_fps_mean`]} on average${steadyText}), ` +
        `at least 95 % of the native ${nativeFps.toFixed(1)}`);
}

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? "PASS" : "FAIL"}: ${what}`);
  if (!ok) failures++;
  return ok;
}

// Counts the frames the page shows and the audio callbacks that carry sound,
// before any script of the page runs.
function instrument() {
  window.__frames = { count: 0, times: [] };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const frames = window.__frames;
    frames.count++;
    frames.times.push(performance.now());
    if (frames.times.length > 2000) frames.times.splice(0, 1000);
    return put.apply(this, args);
  };
  window.__audio = { callbacks: 0, loud: 0 };
  const create = AudioContext.prototype.createScriptProcessor;
  AudioContext.prototype.createScriptProcessor = function (...args) {
    const node = create.apply(this, args);
    let handler = null;
    Object.defineProperty(node, "onaudioprocess", { get: () => handler, set: (h) => { handler = h; } });
    node.addEventListener("audioprocess", (event) => {
      if (handler) handler(event);
      window.__audio.callbacks++;
      const samples = event.outputBuffer.getChannelData(0);
      if (samples.some((s) => s !== 0)) window.__audio.loud++;
    });
    return node;
  };
  // A gamepad the test plugs in: the browser's standard layout, 17 buttons
  // and 4 axes, in the first of four slots.
  window.__pad = null;
  navigator.getGamepads = () => [window.__pad, null, null, null];
}

async function main() {
  const server = await serve(path.resolve(webDir));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--window-size=1280,900"],
  });
  measured.native_fps = +nativeFps.toFixed(1);
  try {
    const page = await browser.newPage();
    // An uncaught error in the page (a trap of the game's code) fails the run.
    page.on("pageerror", (error) => check(false, `the page runs without an error: ${error.message}`));
    page.on("console", (message) => { if (message.type() === "error") console.log(`console: ${message.text()}`); });
    await page.setViewport({ width: 1280, height: 900 });
    await page.evaluateOnNewDocument(instrument);
    await page.goto(url);

    // Every look into the page goes through the protocol without a user
    // gesture (puppeteer's own evaluate makes one, which would let the sound
    // start without a press).
    const cdp = await page.createCDPSession();
    async function read(expression) {
      const answer = await cdp.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
      if (answer.exceptionDetails) throw new Error(`${expression}: ${answer.exceptionDetails.text}`);
      return answer.result.value;
    }
    async function until(expression, ms) {
      const end = Date.now() + ms;
      while (Date.now() < end) {
        if (await read(expression)) return true;
        await new Promise((r) => setTimeout(r, 25));
      }
      return false;
    }
    const canvasPixels = () => read(`Array.from(document.getElementById("canvas").getContext("2d")
                                     .getImageData(0, 0, 320, 240).data)`);
    // Waits until the canvas shows the native frame; the fewest pixels that
    // differed on the way, if it never does.
    async function reaches(shot, what) {
      const native = readPpm(path.join(shotsDir, `${shot}.ppm`));
      const end = Date.now() + SETTLE_MS;
      let fewest = native.width * native.height;
      while (Date.now() < end) {
        fewest = Math.min(fewest, differences(native, await canvasPixels()));
        if (fewest === 0) break;
        await new Promise((r) => setTimeout(r, 50));
      }
      return check(fewest === 0, `${what}: the canvas shows the native ${shot} frame` +
                   (fewest ? ` (${fewest} pixels differ at best)` : ""));
    }
    async function press(key) {
      await page.keyboard.down(key);
      await new Promise((r) => setTimeout(r, 60));
      await page.keyboard.up(key);
    }

    if (!check(await until("window.__frames.count > 0", 30000), "the page shows a frame")) throw new Error("no frame");
    measured.first_frame_ms = Math.round(await read("window.__frames.times[0]"));
    const size = await read(`(() => { const c = document.getElementById("canvas");
      return { w: c.width, h: c.height, css: c.getBoundingClientRect().width, focused: document.activeElement === c,
               rendering: getComputedStyle(c).imageRendering }; })()`);
    check(size.w === 320 && size.h === 240 && size.css % 320 === 0 && size.css >= 640,
          `the 320x240 canvas is scaled by a whole multiple (${size.css / 320}x)`);
    check(["pixelated", "crisp-edges"].includes(size.rendering), `the canvas is drawn with crisp pixels (${size.rendering})`);
    check(size.focused, "the canvas has the focus");
    const sound = () => read(`({ state: Module.SDL2.audioContext.state, loud: window.__audio.loud,
                                 callbacks: window.__audio.callbacks,
                                 note: document.getElementById("sound").textContent })`);
    await until("!!(window.Module && Module.SDL2 && Module.SDL2.audioContext)", 10000);

    await reaches("menu-0", "the title slides into the menu");
    const before = await sound();
    measured.audio_before_press = before.state;
    check(before.state === "suspended" && before.loud === 0 && /first key press or click/.test(before.note),
          `before any press the sound waits (audio ${before.state}) and the page says how to start it`);

    await press("ArrowDown");
    await reaches("menu-1", "Down");
    await until("window.__audio.loud > 0", 5000);
    const after = await sound();
    measured.audio_after_press = after.state;
    check(after.state === "running" && after.loud > 0 && after.note === "Sound on.",
          `the sound runs after a key press (${after.loud} of ${after.callbacks} audio callbacks carry sound)`);
    await press("ArrowUp");
    await reaches("menu-0-again", "Up");
    await press("Enter");
    await reaches("chooser-1", "Enter");
    // The menu draws only what moves: its pace is the title's slide back in,
    // every step of which is a frame of its own, after the title has been
    // held still for a moment.
    const escaped = await read("performance.now()");
    await press("Escape");
    // While the title slides, nothing heavier than a look at the clock: a
    // look at the pixels holds the page's thread for tens of milliseconds.
    await until(`(() => { const times = window.__frames.times, last = times[times.length - 1];
                          return last > ${escaped} && performance.now() - last > 2 * ${titleHoldMsText}; })()`,
                SETTLE_MS);
    if (await reaches("menu-back", "Escape")) {
      const times = await read(`window.__frames.times.filter((t) => t > ${escaped})`);
      const held = times.findIndex((t, i) => i > 0 && t - times[i - 1] >= titleHeldMs);
      paceCheck("the menu", held < 0 ? times : times.slice(held), 20, "in the title's slide", true);
    }

    // A gamepad plugged in now, long after start-up, in the browser's
    // standard layout: Start accepts, the D-pad moves the cursor, B backs out.
    await read(`(() => {
      window.__pad = { id: "test pad (STANDARD GAMEPAD)", index: 0, mapping: "standard", connected: true,
                       timestamp: performance.now(), axes: [0, 0, 0, 0],
                       buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
      const event = new Event("gamepadconnected");
      event.gamepad = window.__pad;
      window.dispatchEvent(event);
    })()`);
    async function padPress(button) {
      for (const down of [true, false]) {
        await read(`window.__pad.buttons[${button}] = { pressed: ${down}, value: ${down ? 1 : 0} };
                    window.__pad.timestamp = performance.now();`);
        await new Promise((r) => setTimeout(r, 600));
      }
    }
    await new Promise((r) => setTimeout(r, 600));
    await padPress(9);
    await reaches("chooser-1", "the gamepad's Start (9)");
    await padPress(13);
    await reaches("chooser-2", "the gamepad's D-pad down (13)");
    await padPress(1);
    await reaches("menu-back", "the gamepad's B (1)");

    // A match, "1 player" in the Basic skin, at the menu's pace: the frames'
    // spacing, leaving out the serve's pauses.
    await press("Enter");
    await reaches("chooser-1", "Enter");
    await press("Enter");
    await new Promise((r) => setTimeout(r, 4000));
    paceCheck("a match", await read("window.__frames.times.slice(-300).filter((x) => x >= performance.now() - 3000)"),
              50, "in three seconds", false);

    // Full screen: the button, then F11 back; the picture stays a whole multiple.
    await page.click("#fullscreen");
    await until("document.fullscreenElement === document.getElementById('screen')", 3000);
    const full = await read(`({ on: document.fullscreenElement === document.getElementById("screen"),
                                css: document.getElementById("canvas").getBoundingClientRect().width })`);
    check(full.on && full.css % 320 === 0, `the button switches to full screen (${full.css / 320}x)`);
    await press("F11");
    check(await until("document.fullscreenElement === null", 3000), "F11 switches back");

    // Out of the match through the pause screen, then "Quit": the exit
    // handler runs and the page says the game has ended.
    await press("Enter");
    await new Promise((r) => setTimeout(r, 300));
    await press("Escape");
    await reaches("menu-0", "Enter then Escape in a match");
    await press("ArrowUp");
    await reaches("menu-quit", "Up from the first entry");
    await press("Enter");
    const ended = await until(`/has ended/.test(document.getElementById("status").textContent)`, 10000);
    check(ended, `Quit ends the game and the page says so ("${await read('document.getElementById("status").textContent')}")`);
  } finally {
    await browser.close();
    server.close();
  }
  console.log("measured: " + Object.entries(measured).map(([k, v]) => `${k}=${v}`).join(" "));
  process.exit(failures ? 1 : 0);
}

main().catch((error) => { console.log(`FAIL: ${error.stack || error}`); process.exit(1); });
