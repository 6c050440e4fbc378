// What the browser build's test and its CPU benchmark share: the page served
// from 127.0.0.1, Debian's headless Chromium, and the page's instruments.
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const puppeteer = require("puppeteer-core");

const chromium = process.env.QUOVIX_CHROMIUM || "/usr/bin/chromium";
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream", ".txt": "text/plain", ".png": "image/png",
                ".webmanifest": "application/manifest+json" };

// Serves DIR as a static web server does, each file with its validators
// (an ETag and its time) and a conditional request for an unchanged file
// answered with 304 and no body. `requests` counts what was asked for,
// `bodies` how many times each path was sent whole, and `replaced` maps a
// file's path to the text served in its place (always sent whole).
function serve(dir) {
  const server = http.createServer((request, response) => {
    server.requests++;
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = path.join(dir, name.endsWith("/") ? name + "index.html" : name);
    const replaced = server.replaced.get(path.relative(dir, file));
    if (replaced !== undefined) {
      response.writeHead(200, { "Content-Type": types[path.extname(file)] }).end(replaced);
      return;
    }
    if (!file.startsWith(dir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    const { size, mtime } = fs.statSync(file);
    const validators = { "ETag": `"${size.toString(16)}-${mtime.getTime().toString(16)}"`,
                         "Last-Modified": mtime.toUTCString() };
    if (request.headers["if-none-match"] === validators.ETag) {
      response.writeHead(304, validators).end();
      return;
    }
    server.bodies.set(name, (server.bodies.get(name) || 0) + 1);
    response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream", ...validators });
    fs.createReadStream(file).pipe(response);
  });
  server.requests = 0;
  server.bodies = new Map();
  server.replaced = new Map();
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// Chromium without its sandbox only where it runs as root, which the
// sandbox refuses.
function launch() {
  const args = ["--disable-gpu", "--window-size=1280,900"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: chromium, headless: true, args });
}

// Runs in the page before any script of its own: counts the frames it shows,
// the audio callbacks that carry sound and their samples that do, and every wake-up the page can have
// of its own (timers, animation frames, messages); plugs in a gamepad of the
// test's when asked (window.__pad).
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
  window.__wakes = { timers: 0, animationFrames: 0, messages: 0 };
  const counted = (kind, callback) => (typeof callback !== "function" ? callback : (...args) => {
    window.__wakes[kind]++;
    return callback(...args);
  });
  for (const name of ["setTimeout", "setInterval"]) {
    const original = window[name];
    window[name] = (callback, ...rest) => original(counted("timers", callback), ...rest);
  }
  const animationFrame = window.requestAnimationFrame;
  window.requestAnimationFrame = (callback) => animationFrame(counted("animationFrames", callback));
  const post = MessagePort.prototype.postMessage;
  MessagePort.prototype.postMessage = function (...args) {
    window.__wakes.messages++;
    return post.apply(this, args);
  };
  window.__audio = { callbacks: 0, loud: 0, samples: 0, lastLoud: 0 };
  const create = AudioContext.prototype.createScriptProcessor;
  AudioContext.prototype.createScriptProcessor = function (...args) {
    const node = create.apply(this, args);
    let handler = null;
    Object.defineProperty(node, "onaudioprocess", { get: () => handler, set: (h) => { handler = h; } });
    node.addEventListener("audioprocess", (event) => {
      if (handler) handler(event);
      window.__audio.callbacks++;
      const samples = event.outputBuffer.getChannelData(0);
      const sounding = samples.reduce((n, s) => n + (s !== 0), 0);
      window.__audio.samples += sounding;
      if (sounding > 0) {
        window.__audio.loud++;
        window.__audio.lastLoud = window.__audio.callbacks;
      }
    });
    return node;
  };
  // How many buffers without sound had been made since the last with sound
  // when the sound was last suspended.
  const suspend = AudioContext.prototype.suspend;
  AudioContext.prototype.suspend = function (...args) {
    window.__audio.silentBeforeSuspend = window.__audio.callbacks - window.__audio.lastLoud;
    return suspend.apply(this, args);
  };
  // A gamepad the test plugs in: the browser's standard layout, 17 buttons
  // and 4 axes, in the first of four slots.
  window.__pad = null;
  navigator.getGamepads = () => [window.__pad, null, null, null];
}

// Looks into the page through the protocol, without the user gesture that
// puppeteer's own evaluate makes (which would let the sound start without a
// press).
async function looker(page) {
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
  return { cdp, read, until };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

module.exports = { serve, launch, instrument, looker, sleep };
