// The browser build against the native game: dist/web/ served from
// 127.0.0.1 to Debian's headless Chromium (through puppeteer-core), with the
// browser's own autoplay policy. The native frames come from the scripted
// native game (tests/web/native.script), made by tests/web/run.sh.
//   node test_web.js WEB_DIR NATIVE_SHOTS_DIR FRAME_MS TITLE_HOLD_MS README RACKET_H,LEFT_X,RIGHT_X
// Writes what it measured as one line "measured: ..." and exits 1 on the
// first failed check.
"use strict";
const fs = require("fs");
const path = require("path");
const { serve, launch, instrument, looker, sleep } = require("./page.js");

const [webDir, shotsDir, frameMsText, titleHoldMsText, readme, racketsText] = process.argv.slice(2);
// A frame only once more than FRAME_MS have passed: the native rate.
const nativeFps = 1000 / (Number(frameMsText) + 1);
// The title stands still for TITLE_HOLD_MS before it slides up; a gap of
// most of that between two frames is the hold.
const titleHeldMs = 0.8 * Number(titleHoldMsText);
const SETTLE_MS = 15000;
// The rackets' height and the left edges of the left and the right one.
const [RACKET_H, LEFT_RACKET_X, RIGHT_RACKET_X] = racketsText.split(",").map(Number);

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

// The looks into an open page, and the checks on the frames it shows
// against the native ones.
async function looksOf(page) {
  const { read, until } = await looker(page);
  const canvasPixels = () => read(`Array.from(document.getElementById("canvas").getContext("2d")
                                   .getImageData(0, 0, 320, 240).data)`);
  // Waits until the canvas shows the native frame; the fewest pixels that
  // differed on the way, if it never does.
  async function reaches(shot, what) {
    const native = readPpm(path.join(shotsDir, `${shot}.ppm`));
    const end = Date.now() + SETTLE_MS;
    let fewest = native.width * native.height;
    while (Date.now() < end) {
      try {
        fewest = Math.min(fewest, differences(native, await canvasPixels()));
      } catch (error) {
        // no canvas yet: the page is loading
      }
      if (fewest === 0) break;
      await sleep(50);
    }
    return check(fewest === 0, `${what}: the canvas shows the native ${shot} frame` +
                 (fewest ? ` (${fewest} pixels differ at best)` : ""));
  }
  async function press(key) {
    await page.keyboard.down(key);
    await sleep(60);
    await page.keyboard.up(key);
  }
  const wakes = () => read("({ ...window.__wakes, frames: window.__frames.count })");
  return { page, read, until, reaches, press, canvasPixels, wakes };
}

// Opens the page in a new tab of the browser or of a browser context.
async function openPage(browser, url, viewport) {
  const page = await browser.newPage();
  // An uncaught error in the page (a trap of the game's code) fails the run.
  page.on("pageerror", (error) => check(false, `the page runs without an error: ${error.message}`));
  page.on("console", (message) => { if (message.type() === "error") console.log(`console: ${message.text()}`); });
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(instrument);
  await page.goto(url);
  return looksOf(page);
}

// What woke the page between two counts of its wake-ups.
function wokenBy(before, after) {
  return Object.keys(after).filter((kind) => after[kind] !== before[kind])
    .map((kind) => `${after[kind] - before[kind]} ${kind}`).join(", ") || "nothing";
}

// The keys of the README's controls table ("Page Up, O, keypad 8").
function readmeKeys() {
  const lines = fs.readFileSync(readme, "utf8").split("\n");
  const start = lines.findIndex((line) => /^## Controls\s*$/.test(line));
  const rows = [];
  for (let i = start + 1; i < lines.length && !/^## /.test(lines[i]); i++) {
    if (!lines[i].startsWith("|")) { if (rows.length) break; continue; }
    rows.push(lines[i].split("|").map((cell) => cell.trim()));
  }
  return rows.slice(2).flatMap((cells) => cells[2].split(", "));
}

async function deskPage(browser, url) {
  const { page, read, until, reaches, press, wakes } = await openPage(browser, url, { width: 1280, height: 900 });

  if (!check(await until("window.__frames.count > 0", 30000), "the page shows a frame")) throw new Error("no frame");
  measured.first_frame_ms = Math.round(await read("window.__frames.times[0]"));
  const size = await read(`(() => { const c = document.getElementById("canvas");
    return { w: c.width, h: c.height, css: c.getBoundingClientRect().width, focused: document.activeElement === c,
             rendering: getComputedStyle(c).imageRendering,
             pads: [...document.querySelectorAll(".pad")].some((p) => p.offsetParent !== null) }; })()`);
  check(size.w === 320 && size.h === 240 && size.css % 320 === 0 && size.css >= 640,
        `the 320x240 canvas is scaled by a whole multiple (${size.css / 320}x)`);
  check(["pixelated", "crisp-edges"].includes(size.rendering), `the canvas is drawn with crisp pixels (${size.rendering})`);
  check(size.focused, "the canvas has the focus");
  check(!size.pads, "without a touch screen the page shows no touch controls");

  const tableKeys = await read(`[...document.querySelectorAll("aside table kbd")].map((k) => k.textContent)`);
  const missing = readmeKeys().filter((key) => !tableKeys.includes(key));
  check(missing.length === 0, `the page's key table names every key of the README's controls table` +
        (missing.length ? ` (missing: ${missing.join(", ")})` : ""));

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

  // The still menu rests: nothing wakes the page until a key comes. The
  // music plays on.
  await sleep(500);
  const restStart = await wakes();
  const heardBefore = await sound();
  await sleep(3000);
  const restEnd = await wakes();
  const heardAfter = await sound();
  check(wokenBy(restStart, restEnd) === "nothing",
        `the still menu runs no timer and draws nothing for 3 s (woken by ${wokenBy(restStart, restEnd)})`);
  check(heardAfter.state === "running" && heardAfter.loud - heardBefore.loud >= 3 * 10,
        `the music plays on while the menu rests (audio ${heardAfter.state}, ` +
        `${heardAfter.loud - heardBefore.loud} audio callbacks with sound in 3 s)`);

  await press("ArrowUp");
  await reaches("menu-0-again", "Up, which wakes the resting menu");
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
      await sleep(600);
    }
  }
  await sleep(600);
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
  await sleep(4000);
  paceCheck("a match", await read("window.__frames.times.slice(-300).filter((x) => x >= performance.now() - 3000)"),
            50, "in three seconds", false);

  // Hidden behind another tab, the page runs nothing and the music stops;
  // shown again, the match goes on.
  const other = await browser.newPage();
  await other.bringToFront();
  await until("document.hidden", 3000);
  await sleep(1000);
  const hiddenStart = await wakes();
  await sleep(5000);
  const hiddenEnd = await wakes();
  const hiddenAudio = await read("Module.SDL2.audioContext.state");
  check(wokenBy(hiddenStart, hiddenEnd) === "nothing" && hiddenAudio === "suspended",
        `hidden for 5 s, the page runs no timer or animation frame and draws nothing ` +
        `(woken by ${wokenBy(hiddenStart, hiddenEnd)}), and the music stops (audio ${hiddenAudio})`);
  await page.bringToFront();
  await other.close();
  const shown = await until(`window.__frames.count > ${hiddenEnd.frames + 20}`, 5000);
  check(shown && (await read("Module.SDL2.audioContext.state")) === "running",
        "shown again, the match goes on and the music with it");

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
  await sleep(300);
  await press("Escape");
  await reaches("menu-0", "Enter then Escape in a match");
  await press("ArrowUp");
  await reaches("menu-quit", "Up from the first entry");
  await press("Enter");
  const ended = await until(`/has ended/.test(document.getElementById("status").textContent)`, 10000);
  check(ended, `Quit ends the game and the page says so ("${await read('document.getElementById("status").textContent')}")`);
  return page;
}

// Without its music (the page of a build whose music file is missing), the
// sound rests with the resting menu once its beep has been heard, and wakes
// for the next one, which sounds whole.
async function musicLessPage(browser) {
  const server = await serve(path.resolve(webDir));
  const loader = fs.readFileSync(path.join(webDir, "quovix.js"), "utf8");
  const withoutMusic = loader.replace('"/medias/music.mp3"', '"/medias/no-music.mp3"');
  if (withoutMusic === loader) throw new Error("no music file named in quovix.js");
  server.replaced.set("quovix.js", withoutMusic);
  // A browser context of its own: its service worker keeps this page apart.
  const context = await browser.createBrowserContext();
  try {
    const { read, until, reaches, press } =
      await openPage(context, `http://127.0.0.1:${server.address().port}/`, { width: 1280, height: 900 });
    const audio = () => read(`({ state: Module.SDL2.audioContext.state, callbacks: window.__audio.callbacks,
                                 loud: window.__audio.loud, samples: window.__audio.samples,
                                 silentBeforeSuspend: window.__audio.silentBeforeSuspend })`);
    await until("window.__frames.count > 0", 30000);
    await reaches("menu-0", "without the music, the title slides into the menu");
    await press("ArrowDown");
    await reaches("menu-1", "without the music, Down");
    const heard = await until("window.__audio.loud > 0", 5000);
    const asleep = await until(`Module.SDL2.audioContext.state === "suspended"`, 3000);
    const first = await audio();
    await sleep(1000);
    const still = await audio();
    // What was mixed last is heard before the sound rests: three buffers
    // without sound have been made after it (the one made as the sound is
    // suspended, the one playing, the one in the output before it).
    const silentAfter = still.silentBeforeSuspend;
    check(heard && asleep && still.state === "suspended" && still.callbacks === first.callbacks && silentAfter >= 3,
          `without the music, the beep of Down is heard (${first.samples} samples of sound), then, ${silentAfter} ` +
          `silent buffers after it, the sound rests with the menu (audio ${still.state}, ` +
          `${still.callbacks - first.callbacks} audio callbacks in 1 s)`);
    await press("ArrowUp");
    await reaches("menu-0-again", "without the music, Up, which wakes the resting menu");
    await until(`window.__audio.samples > ${still.samples} && Module.SDL2.audioContext.state === "suspended"`, 3000);
    const again = await audio();
    const beep = again.samples - still.samples;
    check(again.loud > still.loud && beep >= 0.95 * still.samples,
          `a key wakes the sound at rest: the beep of Up sounds whole (${beep} samples of sound, ` +
          `the first beep ${still.samples}), and the sound rests again after it (audio ${again.state})`);
  } finally {
    await context.close();
    server.close();
  }
}

// The page as an installable one: its manifest as the browser reads it.
async function installable(page) {
  const cdp = await page.createCDPSession();
  const manifest = await cdp.send("Page.getAppManifest");
  const data = JSON.parse(manifest.data || "{}");
  const errors = manifest.errors.map((e) => e.message);
  check(errors.length === 0 && data.display === "standalone" && data.orientation === "any" &&
        (data.icons || []).some((icon) => icon.sizes === "256x256"),
        `the page's manifest reads without an error (${errors.join("; ") || "none"}): ` +
        `display ${data.display}, orientation ${data.orientation}, icons ${(data.icons || []).map((i) => i.sizes).join(" ")}`);
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  check(installabilityErrors.length === 0,
        `the browser can install the page (${installabilityErrors.map((e) => e.errorId).join(", ") || "nothing against it"})`);
}

// After one visit the page starts again with the network off, asking the
// server nothing.
async function offline(page, server) {
  const { until, read } = await looker(page);
  const kept = await until(`navigator.serviceWorker.ready.then(() => caches.keys())
                              .then((names) => names.length === 1 && names[0].startsWith("quovix-"))`, 20000);
  check(kept, `the service worker keeps the page's files (${await read("caches.keys().then((n) => n.join(' '))")})`);
  // The first visit: the page and the game's files came whole from the
  // server once, the worker's copies from the browser's cache (revalidated).
  const game = ["/", "/quovix.js", "/quovix.wasm", "/quovix.data"];
  const sent = game.map((file) => `${file} ${server.bodies.get(file) || 0}`).join(", ");
  check(game.every((file) => server.bodies.get(file) === 1), `the first visit downloads the page and each of the game's files once (${sent})`);
  await page.setOfflineMode(true);
  const asked = server.requests;
  await page.reload();
  const again = await looksOf(page);
  await again.reaches("menu-0", "reloaded with the network off, the page");
  check(server.requests === asked, `offline, the server was asked nothing (${server.requests - asked} requests)`);
  await page.setOfflineMode(false);

  // A new build: another page, and a service worker with another cache's
  // name. The visit after it fills the new cache and drops the old; the
  // visit after that is the new page.
  const worker = fs.readFileSync(path.join(webDir, "service-worker.js"), "utf8");
  const [oldCache] = worker.match(/quovix-[0-9a-f]+/);
  const newCache = "quovix-0123456789abcdef";
  const marker = "<!-- the next build -->";
  server.replaced.set("service-worker.js", worker.replace(oldCache, newCache));
  server.replaced.set("index.html", fs.readFileSync(path.join(webDir, "index.html"), "utf8")
                                      .replace("<title>", `${marker}<title>`));
  await page.reload();
  const replaced = await until(`caches.keys().then((names) => names.join(" ") === "${newCache}")`, 20000);
  await page.reload();
  const newPage = await until(`document.documentElement.outerHTML.includes(${JSON.stringify(marker)})`, 10000);
  check(replaced && newPage, `a new build replaces the kept files (caches: ${await read("caches.keys().then((n) => n.join(' '))")}; ` +
        `the page after it ${newPage ? "is" : "is not"} the new one)`);
  server.replaced.clear();
}

// Where the rackets' tops stand, in the Basic skin's white: the first of
// a racket's height of white rows in each racket's column.
function racketTops(rgba) {
  const white = (x, y) => rgba[4 * (320 * y + x)] >= 248 && rgba[4 * (320 * y + x) + 1] >= 248 &&
                          rgba[4 * (320 * y + x) + 2] >= 248;
  const top = (x) => {
    for (let y = 0, run = 0; y < 240; y++) {
      run = white(x, y) ? run + 1 : 0;
      if (run === RACKET_H) return y - RACKET_H + 1;
    }
    return -1;
  };
  return { left: top(LEFT_RACKET_X + 1), right: top(RIGHT_RACKET_X + 1) };
}

// A phone, held upright: the handheld's buttons on the screen, each a real
// button of the game, two fingers at once in "2 players".
async function touchPage(browser, url) {
  const { page, read, until, reaches, canvasPixels } =
    await openPage(browser, url, { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true });
  const cdp = await page.createCDPSession();
  await until("window.__frames.count > 0", 30000);
  const layout = await read(`(() => {
    const box = (e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; };
    const controls = {};
    for (const c of document.querySelectorAll(".pad > div"))
      controls[c.dataset.stick ? "stick" : c.dataset.button] = { ...box(c), shown: c.offsetParent !== null };
    const canvas = document.getElementById("canvas");
    return { controls, canvas: box(canvas), pixels: [canvas.width, canvas.height], ratio: devicePixelRatio, rendering: getComputedStyle(canvas).imageRendering,
             scrolls: document.scrollingElement.scrollHeight > innerHeight || document.scrollingElement.scrollWidth > innerWidth,
             touchAction: getComputedStyle(document.body).touchAction,
             selects: getComputedStyle(document.body).userSelect };
  })()`);
  const shown = Object.entries(layout.controls).filter(([, c]) => c.shown && c.w >= 44 && c.h >= 44).map(([n]) => n);
  check(["stick", "8", "13", "10", "15", "14"].every((n) => shown.includes(n)),
        `on a touch screen the stick, Start, B, L, Y and X show, each big enough for a thumb (${shown.join(" ")})`);
  const devicePixels = layout.canvas.w * layout.ratio;
  const multiple = devicePixels / 320;
  check(layout.pixels[0] === 320 && layout.pixels[1] === 240 && Math.abs(multiple - Math.round(multiple)) < 0.01 &&
        Math.round(multiple) >= 2 && ["pixelated", "crisp-edges"].includes(layout.rendering),
        `the ${layout.pixels.join("x")} canvas is shown ${multiple.toFixed(2)} times the display's pixels ` +
        `(${layout.ratio} of them a CSS pixel), crisp`);
  check(!layout.scrolls && layout.touchAction === "none" && layout.selects === "none",
        `the page neither scrolls nor zooms nor selects (touch-action ${layout.touchAction}, user-select ${layout.selects})`);

  // Touches by the protocol, as a touch screen sends them: every finger down
  // at once in each message.
  let fingers = [];
  const at = (name, part = 0.5) => {
    const c = layout.controls[name];
    return { x: c.x + c.w / 2, y: c.y + c.h * part };
  };
  async function touch(points) {
    const type = points.length > fingers.length ? "touchStart" : points.length < fingers.length ? "touchEnd" : "touchMove";
    fingers = points;
    await cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  }
  async function tap(point) {
    await touch([{ ...point, id: 1 }]);
    await sleep(80);
    await touch([]);
    await sleep(200);
  }
  const STICK_UP = 0.25, STICK_DOWN = 0.75;

  await reaches("menu-0", "on a phone, the title slides into the menu");
  await tap(at("8"));
  await reaches("chooser-1", "a tap on Start");
  await tap(at("stick", STICK_DOWN));
  await reaches("chooser-2", "a tap on the stick's lower half");
  await tap(at("13"));
  await reaches("menu-back", "a tap on B");

  // "2 players": down twice, Start, Start on Basic; then a thumb on the
  // stick's upper half and one on Y together move both rackets up, and
  // stop them when they let go.
  await tap(at("stick", STICK_DOWN));
  await tap(at("stick", STICK_DOWN));
  await tap(at("8"));
  await tap(at("8"));
  await sleep(1500);
  const start = racketTops(await canvasPixels());
  await touch([{ ...at("stick", STICK_UP), id: 1 }]);
  await touch([{ ...at("stick", STICK_UP), id: 1 }, { ...at("15"), id: 2 }]);
  await sleep(250);
  await touch([]);
  await sleep(200);
  const moved = racketTops(await canvasPixels());
  await sleep(300);
  const still = racketTops(await canvasPixels());
  check(start.left > 0 && start.right > 0 && moved.left < start.left && moved.right < start.right &&
        still.left === moved.left && still.right === moved.right,
        `two thumbs at once move both rackets up and let them stop (left ${start.left} to ${moved.left}, ` +
        `right ${start.right} to ${moved.right}, then ${still.left} and ${still.right})`);
  await page.close();
}

async function main() {
  const server = await serve(path.resolve(webDir));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch();
  measured.native_fps = +nativeFps.toFixed(1);
  try {
    const page = await deskPage(browser, url);
    await installable(page);
    await offline(page, server);
    await page.close();
    await touchPage(browser, url);
    await musicLessPage(browser);
  } finally {
    await browser.close();
    server.close();
  }
  console.log("measured: " + Object.entries(measured).map(([k, v]) => `${k}=${v}`).join(" "));
  process.exit(failures ? 1 : 0);
}

main().catch((error) => { console.log(`FAIL: ${error.stack || error}`); process.exit(1); });
