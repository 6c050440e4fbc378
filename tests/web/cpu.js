// What the browser build costs while nobody plays: the share of a core that
// Chromium's processes took over SECONDS, with a blank page, with a blank
// page that plays silence (what any sound costs the browser), with the page
// standing in the main menu (the sound on, after one key press), in a Clock
// match (the computer on both rackets), and standing in the menu of a page
// without its music (its music file missing: nothing sounds at rest), each
// RUNS times, one after the other in one browser; then the memory the
// processes held at the end of each, and the wake-ups the page had of its own.
//   node cpu.js WEB_DIR [SECONDS [RUNS]]     (default: 20, 3)
// Prints the figures; exits 1 only when the page cannot be measured.
"use strict";
const fs = require("fs");
const path = require("path");
const { serve, launch, instrument, looker, sleep } = require("./page.js");

const [webDir, secondsText = "20", runsText = "3"] = process.argv.slice(2);
const seconds = Number(secondsText);
const runs = Number(runsText);
const ticksPerSecond = 100; // USER_HZ, the unit of /proc/PID/stat's times

// Chromium's processes: the browser and every process below it, each with
// the CPU it has used (user and system, in ticks) and its kind.
function processTree(root) {
  const all = fs.readdirSync("/proc").filter((name) => /^\d+$/.test(name)).map((pid) => {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const command = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8");
      const kind = (command.match(/--type=([a-z-]+)/) || [null, "browser"])[1];
      return { pid: Number(pid), parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]), kind };
    } catch (error) {
      return null; // ended meanwhile
    }
  }).filter(Boolean);
  const inTree = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const p of all)
      if (!inTree.has(p.pid) && inTree.has(p.parent)) { inTree.add(p.pid); grew = true; }
  }
  return all.filter((p) => inTree.has(p.pid));
}

// The memory a process holds, in MB: all it has resident (RSS), and its
// share of it (PSS: a page shared by N processes counts 1/N in each), which
// adds up over the processes without counting Chromium's shared code again
// and again.
function memoryOf(pid) {
  try {
    const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    const field = (name) => Number((rollup.match(new RegExp(`^${name}:\\s+(\\d+) kB`, "m")) || [0, 0])[1]) / 1024;
    return { rss: field("Rss"), pss: field("Pss") };
  } catch (error) {
    return { rss: 0, pss: 0 }; // ended meanwhile
  }
}

// The share of a core each kind of process took over the seconds, and the
// memory all of them held at the end.
async function measure(root) {
  const byPid = (tree) => new Map(tree.map((p) => [p.pid, p]));
  const start = byPid(processTree(root));
  const t0 = Date.now();
  await sleep(seconds * 1000);
  const end = processTree(root);
  const elapsed = (Date.now() - t0) / 1000;
  const shares = { all: 0 };
  const memory = { rss: 0, pss: 0, rendererPss: 0 };
  for (const p of end) {
    const held = memoryOf(p.pid);
    memory.rss += held.rss;
    memory.pss += held.pss;
    if (p.kind === "renderer") memory.rendererPss += held.pss;
    const used = (p.ticks - (start.has(p.pid) ? start.get(p.pid).ticks : 0)) / ticksPerSecond;
    const share = (100 * used) / elapsed;
    shares[p.kind] = (shares[p.kind] || 0) + share;
    shares.all += share;
  }
  return { shares, memory };
}

const megabytes = (list, key) => list.map((m) => m.memory[key].toFixed(0)).join(" / ");
const format = (shares) => Object.entries(shares).map(([kind, share]) => `${kind} ${share.toFixed(1)}`).join(", ");

async function main() {
  const server = await serve(path.resolve(webDir));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const quietServer = await serve(path.resolve(webDir));
  const loader = fs.readFileSync(path.join(webDir, "quovix.js"), "utf8");
  quietServer.replaced.set("quovix.js", loader.replace('"/medias/music.mp3"', '"/medias/no-music.mp3"'));
  const browser = await launch();
  const root = browser.process().pid;
  const figures = { blank: [], silence: [], menu: [], match: [], quiet: [] };
  let wakes = {};
  try {
    const [blank] = await browser.pages();
    for (let run = 1; run <= runs; run++) {
      await blank.goto("about:blank");
      await sleep(2000);
      figures.blank.push(await measure(root));
      // puppeteer's evaluate counts as a click: the audio runs.
      await blank.evaluate(() => { window.silence = new AudioContext(); });
      await sleep(1000);
      figures.silence.push(await measure(root));
      await blank.evaluate(() => window.silence.close());

      const page = await browser.newPage();
      await page.setViewport({ width: 1280, height: 900 });
      await page.evaluateOnNewDocument(instrument);
      await page.goto(url);
      const { read, until } = await looker(page);
      if (!(await until("window.__frames.count > 0", 30000))) throw new Error("the page shows no frame");
      await sleep(4000); // the title's slide
      await page.keyboard.press("ArrowUp"); // the sound starts; the cursor on Quit
      await page.keyboard.press("ArrowDown");
      await sleep(1000);
      let before = await read("({ ...window.__wakes, frames: window.__frames.count })");
      figures.menu.push(await measure(root));
      let after = await read("({ ...window.__wakes, frames: window.__frames.count })");
      wakes.menu = Object.keys(after).map((k) => `${k} ${((after[k] - before[k]) / seconds).toFixed(1)}/s`).join(", ");

      // Down to Clock, Start, Start on Basic.
      for (const key of ["ArrowDown", "Enter"]) { await page.keyboard.press(key); await sleep(300); }
      await sleep(1000);
      await page.keyboard.press("Enter");
      await sleep(3000);
      before = await read("({ ...window.__wakes, frames: window.__frames.count })");
      figures.match.push(await measure(root));
      after = await read("({ ...window.__wakes, frames: window.__frames.count })");
      wakes.match = Object.keys(after).map((k) => `${k} ${((after[k] - before[k]) / seconds).toFixed(1)}/s`).join(", ");
      await page.close();

      const quiet = await browser.newPage();
      await quiet.setViewport({ width: 1280, height: 900 });
      await quiet.evaluateOnNewDocument(instrument);
      await quiet.goto(`http://127.0.0.1:${quietServer.address().port}/`);
      const quietLooks = await looker(quiet);
      if (!(await quietLooks.until("window.__frames.count > 0", 30000))) throw new Error("the page shows no frame");
      await sleep(4000);
      await quiet.keyboard.press("ArrowUp");
      await quiet.keyboard.press("ArrowDown");
      await sleep(2000); // the beeps heard, the sound at rest
      figures.quiet.push(await measure(root));
      await quiet.close();
    }
  } finally {
    await browser.close();
    server.close();
    quietServer.close();
  }
  console.log(`Chromium's processes, % of a core over ${seconds} s (${runs} runs; quiet: the menu without music):`);
  for (const [what, list] of Object.entries(figures)) {
    const page = list.map((m, i) => m.shares.all - figures.blank[i].shares.all);
    console.log(`${what.padEnd(6)} ${list.map((m) => m.shares.all.toFixed(1)).join(" / ")}` +
                (what === "blank" ? "" : `   the page's: ${page.map((p) => p.toFixed(1)).join(" / ")}`) +
                `   (last: ${format(list[list.length - 1].shares)})`);
  }
  console.log("Chromium's processes' memory at the end of each run, MB: resident (RSS, shared pages counted " +
              "in every process), their shares (PSS), the renderers' shares:");
  for (const [what, list] of Object.entries(figures))
    console.log(`${what.padEnd(6)} RSS ${megabytes(list, "rss")}   PSS ${megabytes(list, "pss")}` +
                `   renderers ${megabytes(list, "rendererPss")}`);
  console.log(`the page's wake-ups, menu: ${wakes.menu}`);
  console.log(`the page's wake-ups, match: ${wakes.match}`);
}

main().catch((error) => { console.log(`web_cpu: ${error.stack || error}`); process.exit(1); });
