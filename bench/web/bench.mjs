// The browser build in Debian's headless Chromium beside the desktop build, measured in one run:
//   node bench/web/bench.mjs [SITE_DIR] [DESKTOP_BINARY] [OUT_DIR]
// (./dev.sh web-bench builds both and runs this; defaults build-web/site, build/zoravel, build-web/bench)
//
// 1. Start to the first frame of "MainMenu": in the browser from the navigation's start to the end of
//    the first frame that draws the menu, three visits each in a fresh browser profile (the page, the
//    files from a loopback server, the WebAssembly compile, the boot scene); on the desktop from the
//    process's start to the end of its first menu frame, headless, rasterised in software.
// 2. The Savana frame: assets/scenarios/herd.json played in both builds (frames of 1/60 s of game
//    time): the 60 frames before its shot "herd_04_full_stack" (the whole herd stands stacked on the
//    boat, the stack counter waiting) and every Savana frame of the play. The frame is the game's
//    frame function, timed inside the game (engine/frontend/frame_times.h); in the browser also the
//    page's requestAnimationFrame interval over the same frames.
// 3. The files a visit loads, raw and gzip-compressed (level 6, every file), against the desktop's
//    program and content.
// 4. A picture: assets/scenarios/photo_savana.json (the camera button, then OK): the longest frame
//    from the OK press until no picture work is left and the picture is in the gallery.
//
// The desktop plays the scenarios headless (drawing prepared every frame, rasterised only when read)
// and in a window on a virtual X display (Xvfb; SDL's OpenGL renderer on Mesa). Nothing here judges a
// figure: the run fails only when a step does not happen (no frame, an error on the page, a scenario
// that does not end, a picture that is not stored).
import { spawn } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
// The browser test's pinned playwright-core (tests/web/package-lock.json).
const { chromium } = createRequire(path.join(repo, "tests/web/package.json"))("playwright-core");

const site = path.resolve(process.argv[2] || "build-web/site");
const binary = path.resolve(process.argv[3] || "build/zoravel");
const out = path.resolve(process.argv[4] || "build-web/bench");
fs.mkdirSync(out, { recursive: true });

const HERD = "assets/scenarios/herd.json";
const PHOTO = "assets/scenarios/photo_savana.json";
const STACKED_SHOT = "herd_04_full_stack";
const STACKED_FRAMES = 60;
const OK_SHOT = "photo_02_frame";  // the frame the finger goes down on OK
const OK_TAP_FRAMES = 3;           // down, two frames, up
const STARTS = 3;
// The browser test's phone held sideways: 640x360 points at twice the pixels, a 1280x720 canvas.
const VIEW = { width: 640, height: 360 };
const SCALE = 2;
const SIZE = "1280x720";

const started = Date.now();
const note = (text) => console.log(`[${((Date.now() - started) / 1000).toFixed(1)} s] ${text}`);
class Failure extends Error {}

// ---- figures from a frame record ({frames: [{start, ms, scene, saving}], marks: [{frame, name}]})

const median = (v) => {
  if (!v.length) return NaN;
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const summary = (v) => ({ median: median(v), worst: v.length ? Math.max(...v) : NaN, count: v.length });

function mark(record, name) {
  const m = record.marks.find((x) => x.name === name);
  if (!m) throw new Failure(`the play never reached its shot "${name}"`);
  return m.frame;
}
function firstFrameOf(record, scene) {
  const f = record.frames.find((x) => x.scene === scene);
  if (!f) throw new Failure(`no frame of "${scene}" was drawn`);
  return f;
}
// The frames [from, to) of a record.
const span = (record, from, to) => record.frames.slice(Math.max(0, from), Math.min(to, record.frames.length));

function herdFigures(record) {
  const m = mark(record, STACKED_SHOT);
  const stacked = span(record, m - STACKED_FRAMES, m);
  // The level's first frame starts every object and draws its art for the first time: apart.
  const savana = record.frames.filter((f) => f.scene === "Savana");
  return { stacked: summary(stacked.map((f) => f.ms)), first: savana.length ? savana[0].ms : NaN,
           play: summary(savana.slice(1).map((f) => f.ms)), frames: stacked, playFrames: savana.slice(1) };
}

// From the OK press to the frame after which nothing of the picture is left to write: at least the
// tap's frames, and every frame that ends with picture work pending, and the one that delivers it.
function saveFigures(record) {
  const ok = mark(record, OK_SHOT);
  let end = ok + OK_TAP_FRAMES + 1;
  for (let i = ok; i < record.frames.length && i < ok + 1200; ++i) if (record.frames[i].saving > 0) end = Math.max(end, i + 2);
  const frames = span(record, ok, end);
  const before = span(record, mark(record, "photo_01_savana") - 60, mark(record, "photo_01_savana"));
  return { longest: Math.max(...frames.map((f) => f.ms)), frames: frames.length, before: median(before.map((f) => f.ms)),
           span: frames };
}

// requestAnimationFrame intervals of the page over the time of some frames.
function rafFigures(rafTimes, frames) {
  if (!frames.length) return summary([]);
  const from = frames[0].start, to = frames[frames.length - 1].start + frames[frames.length - 1].ms;
  const iv = [];
  for (let i = 1; i < rafTimes.length; ++i) if (rafTimes[i - 1] >= from && rafTimes[i] <= to + 20) iv.push(rafTimes[i] - rafTimes[i - 1]);
  return summary(iv);
}

// ---- the desktop

function monotonicMs() {
  // CLOCK_MONOTONIC, the clock the desktop's frame record is on.
  return Number(process.hrtime.bigint()) / 1e6;
}

async function runDesktop(name, args, { window = false } = {}) {
  const dir = path.join(out, "desktop", name);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  const times = path.join(dir, "frame_times.json");
  const gameArgs = [...args, "--size", SIZE, "--data-dir", path.join(dir, "data"), "--frame-times", times];
  // Headless, a scenario's shots are written after their frames, untimed: into the run's folder. A
  // window writes them inside its frame, so there they only mark their frames (no --out).
  const [cmd, cmdArgs] = window
    ? ["xvfb-run", ["-a", "-s", "-screen 0 1280x720x24", binary, "--windowed", ...gameArgs]]
    : [binary, ["--headless", "--out", dir, ...gameArgs]];
  const log = fs.openSync(path.join(dir, "log.txt"), "w");
  const t0 = monotonicMs();
  const code = await new Promise((resolve) => {
    const child = spawn(cmd, cmdArgs, { cwd: repo, stdio: ["ignore", log, log] });
    child.on("exit", (c) => resolve(c));
    child.on("error", () => resolve(-1));
  });
  fs.closeSync(log);
  const text = fs.readFileSync(path.join(dir, "log.txt"), "utf8");
  if (code !== 0) throw new Failure(`the desktop run "${name}" ended with ${code}; see ${dir}/log.txt`);
  if (!fs.existsSync(times)) throw new Failure(`the desktop run "${name}" wrote no frame times`);
  note(`desktop ${name}: done`);
  return { record: JSON.parse(fs.readFileSync(times, "utf8")), t0, log: text };
}

// When the menu came: its first frame's end, and the start of the boot scene's last frame (at whose
// end the menu is loaded), on the record's clock.
function menuTimes(record) {
  const menu = firstFrameOf(record, "MainMenu");
  const i = record.frames.indexOf(menu);
  return { menu: menu.start + menu.ms, firstFrame: record.frames[0].start,
           loading: i > 0 ? record.frames[i - 1].start : menu.start };
}

async function desktopStart(i) {
  const run = await runDesktop(`start_${i + 1}`, ["--frames", "12", "--draw-every-frame"]);
  const t = menuTimes(run.record);
  return { menu: t.menu - run.t0, firstFrame: t.firstFrame - run.t0, loading: t.loading - run.t0 };
}

// ---- the browser

function startServer(port) {
  return spawn("python3", ["-m", "http.server", String(port), "--bind", "127.0.0.1", "--directory", site], { stdio: "ignore" });
}
async function waitForServer(url) {
  for (let i = 0; i < 100; ++i) {
    try {
      if ((await fetch(url)).ok) return;
    } catch {}
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Failure("the site's server did not start");
}

// One visit in a fresh profile (nothing cached, an empty IndexedDB; the offline copy's service
// worker is kept out, as it would fetch every file a second time beside the game). `done` says
// when the visit has what it came for.
async function visit(browser, url, name, done, timeoutMs) {
  const context = await browser.newContext({ viewport: VIEW, deviceScaleFactor: SCALE, isMobile: true, hasTouch: true,
                                             serviceWorkers: "block" });
  await context.addInitScript(() => {
    window.zoravelRafTimes = [];
    const tick = (t) => {
      window.zoravelRafTimes.push(t);
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const page = await context.newPage();
  const logs = [];
  page.on("console", (m) => logs.push(m.text()));
  page.on("pageerror", (e) => logs.push("page error: " + e.message));
  try {
    await page.goto(url);
    const deadline = Date.now() + timeoutMs;
    let frames = 0, moved = Date.now();
    for (;;) {
      const state = await page.evaluate(() => ({ error: window.zoravelError || null,
                                                 frames: (window.Module && Module.zoravelFrames) || 0 }));
      const pageError = logs.find((l) => l.startsWith("page error: "));
      if (state.error || pageError) throw new Failure(`the page shows an error: ${state.error || pageError}`);
      if (state.frames > frames) [frames, moved] = [state.frames, Date.now()];
      if (frames > 0 && (await done(page, logs))) break;
      if (Date.now() - moved > 30000) throw new Failure(`${name}: frames stopped coming (${frames} frames)`);
      if (Date.now() > deadline) throw new Failure(`${name}: not done in ${timeoutMs / 1000} s`);
      await page.waitForTimeout(frames > 0 ? 100 : 20);
    }
    const record = JSON.parse(await page.evaluate(() => Module.ccall("zoravel_frame_times", "string", [], [])));
    const timing = await page.evaluate(() => ({
      files: performance.getEntriesByType("resource").map((r) => ({ name: r.name.split("/").pop(), end: r.responseEnd })),
      raf: window.zoravelRafTimes,
    }));
    fs.writeFileSync(path.join(out, "browser", `${name}_console.log`), logs.join("\n") + "\n");
    fs.writeFileSync(path.join(out, "browser", `${name}_frame_times.json`), JSON.stringify(record));
    note(`browser ${name}: done`);
    return { record, logs, ...timing };
  } finally {
    await context.close();
  }
}

const playedLine = (logs) => logs.find((l) => l.startsWith("[info] window: played "));

async function measureBrowser() {
  fs.mkdirSync(path.join(out, "browser"), { recursive: true });
  const port = 8900 + Math.floor(Math.random() * 100);
  const url = `http://127.0.0.1:${port}/`;
  const server = startServer(port);
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
  });
  try {
    await waitForServer(url);
    const version = browser.version();
    const starts = [];
    for (let i = 0; i < STARTS; ++i) {
      const v = await visit(browser, url + "?frame-times", `start_${i + 1}`,
                            async (page) => (await page.evaluate(() => Module.ccall("zoravel_frame_times", "string", [], [])))
                              .includes('"scene":"MainMenu"'), 120000);
      const fileEnd = (n) => (v.files.find((f) => f.name === n) || { end: NaN }).end;
      starts.push({ ...menuTimes(v.record), files: Math.max(fileEnd("zoravel.wasm"), fileEnd("zoravel.data")) });
    }
    const played = (what) => async (_page, logs) => {
      const line = playedLine(logs);
      if (line && !/with 0 step/.test(line)) throw new Failure(`${what}: ${line}`);
      return !!line;
    };
    const herd = await visit(browser, `${url}?scenario=${HERD}&frame-times`, "herd", played("herd"), 600000);
    const photo = await visit(browser, `${url}?scenario=${PHOTO}&frame-times`, "photo", played("photo"), 300000);
    if (!photo.logs.some((l) => / saved in /.test(l))) throw new Failure("the browser's picture was never stored");
    return { version, starts, herd, photo };
  } finally {
    await browser.close();
    server.kill();
  }
}

// ---- sizes

function filesUnder(dir, keep = () => true) {
  const list = [];
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) list.push(...filesUnder(p, keep));
    else if (keep(p)) list.push(p);
  }
  return list;
}
function sizes() {
  const site_ = filesUnder(site).map((f) => {
    const bytes = fs.readFileSync(f);
    return { name: path.relative(site, f), raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 6 }).length };
  });
  // The desktop's own files as a download would send them: each file gzipped on its own, as for the site.
  const packed = (files) => files.reduce((n, f) => {
    const bytes = fs.readFileSync(f);
    return { raw: n.raw + bytes.length, gzip: n.gzip + zlib.gzipSync(bytes, { level: 6 }).length };
  }, { raw: 0, gzip: 0 });
  const assets = packed(filesUnder(path.join(repo, "assets"), (p) => !p.endsWith(".md")));
  return { site: site_, binary: packed([binary]), assets };
}

// ---- the table

const ms = (v) => (Number.isFinite(v) ? (v >= 100 ? v.toFixed(0) : v.toFixed(1)) + " ms" : "-");
const mb = (v) => (v >= 1e5 ? (v / 1e6).toFixed(1) + " MB" : (v / 1e3).toFixed(0) + " kB");
const range = (v) => `${ms(median(v))} (${v.map((x) => ms(x).replace(" ms", "")).join(", ")})`;

function conditions(chromiumVersion) {
  const status = fs.readFileSync("/proc/self/status", "utf8");
  const cpus = (status.match(/Cpus_allowed_list:\s*(\S+)/) || [])[1] || "?";
  const load = os.loadavg().map((x) => x.toFixed(1)).join(", ");
  return `${new Date().toISOString().slice(0, 16).replace("T", " ")} UTC; ${os.cpus()[0].model}, ${os.cpus().length} cores, ` +
         `this run on cores ${cpus}; load average ${load} at the end; Chromium ${chromiumVersion} headless ` +
         `(WebGL on SwiftShader), node ${process.version}`;
}

function table(r) {
  const b = r.browser, d = { ...r.desktop, ...r.sizes };
  const site = r.sizes.site;
  const total = (k) => site.reduce((n, f) => n + f[k], 0);
  const file = (n) => site.find((f) => f.name === n) || { raw: 0, gzip: 0 };
  const sizeOf = (n) => `${mb(file(n).raw)} / ${mb(file(n).gzip)}`;
  const bHerd = herdFigures(b.herd.record), bSave = saveFigures(b.photo.record);
  const raf = (list) => rafFigures(b.herd.raf, list);
  const pair = (s) => `${ms(s.median)} / ${ms(s.worst)}`;
  const row = (...cells) => `| ${cells.join(" | ")} |`;
  const parts = (starts) => ["files", "firstFrame"].map((k) => (starts[0][k] === undefined ? "-" : ms(median(starts.map((s) => s[k])))))
    .concat([ms(median(starts.map((s) => s.menu - s.loading)))]).join(" / ");
  const others = total("raw") - ["zoravel.data", "zoravel.wasm", "zoravel.js"].reduce((n, f) => n + file(f).raw, 0);
  return [
    row("what", "browser", "desktop, headless", "desktop, window on Xvfb", "what the figures include"),
    row("---", "---", "---", "---", "---"),
    row(`start to the first menu frame, median of ${STARTS} (each)`, range(b.starts.map((s) => s.menu)),
        range(d.starts.map((s) => s.menu)), "-",
        "browser: from navigation start in a fresh profile (nothing cached): the page, the files from the loopback " +
        "server, the WebAssembly compile, the boot scene (0.1 s at the display's pace), the menu loaded and its first " +
        "frame drawn. Desktop: from the process's start (exec, libraries, content), the boot scene (seven frames of " +
        "1/60 s, run at once), the menu loaded and its first frame rasterised in software"),
    row("... of it: the files in / the first frame starts / the menu's loading and first frame", parts(b.starts),
        parts(d.starts), "-", "the last file's responseEnd (Resource Timing); the boot scene's first frame; the frame that " +
        "loads the menu and the menu's first frame"),
    row(`herd stacked on the boat: the ${STACKED_FRAMES} frames before the finale, median / worst`, pair(bHerd.stacked),
        pair(d.herd.stacked), pair(d.herdWindow.stacked),
        "the game's frame function (input, logic, physics, drawing): browser, the WebGL calls handed on (drawn " +
        "later by the GPU process); headless, the drawing prepared (rasterised only when read); the window, SDL's " +
        "OpenGL renderer on Mesa's software rasteriser, the frame shown"),
    row("... the page's requestAnimationFrame interval", pair(raf(bHerd.frames)), "-", "-", "the same frames' time span"),
    row("the whole herd play in Savana, median / worst (frames)", `${pair(bHerd.play)} (${bHerd.play.count})`,
        `${pair(d.herd.play)} (${d.herd.play.count})`, `${pair(d.herdWindow.play)} (${d.herdWindow.play.count})`,
        `${HERD} from the level's second frame: eight animals carried, a swim, the stacking, the finale`),
    row("... the page's requestAnimationFrame interval", pair(raf(bHerd.playFrames)), "-", "-", ""),
    row("the level's first frame", ms(bHerd.first), ms(d.herd.first), ms(d.herdWindow.first),
        "every object started, the level's art rasterised for the first time"),
    row("picture: the longest frame from OK until stored (frames)", `${ms(bSave.longest)} (${bSave.frames})`,
        `${ms(d.save.longest)} (${d.save.frames})`, `${ms(d.saveWindow.longest)} (${d.saveWindow.frames})`,
        `${PHOTO}: from the frame the finger goes down on OK to the one after which no picture work is left (the ` +
        "saved scene, the JPEG, the gallery slot; on the desktop on a worker thread, in the browser on the page)"),
    row("... the Savana frame before the camera, median", ms(bSave.before), ms(d.save.before), ms(d.saveWindow.before), ""),
    row("files sent, raw / gzip", `${mb(total("raw"))} / ${mb(total("gzip"))}`,
        `${mb(d.binary.raw + d.assets.raw)} / ${mb(d.binary.gzip + d.assets.gzip)}`, "the same",
        `browser: every file of the site, each gzipped at level 6 as a server sends it (zoravel.data ` +
        `${sizeOf("zoravel.data")}, zoravel.wasm ${sizeOf("zoravel.wasm")}, zoravel.js ${sizeOf("zoravel.js")}, the ` +
        `page, icons and offline worker ${mb(others)}). Desktop, what an install copies, each file gzipped the same ` +
        `way: the program ${mb(d.binary.raw)} / ${mb(d.binary.gzip)} and assets/ ${mb(d.assets.raw)} / ` +
        `${mb(d.assets.gzip)}; its libraries and fonts are Debian's packages`),
  ].join("\n");
}

async function main() {
  for (const [what, p] of [["site", path.join(site, "index.html")], ["desktop program", binary]])
    if (!fs.existsSync(p)) throw new Failure(`no ${what} at ${p}`);
  const desktop = { starts: [] };
  for (let i = 0; i < STARTS; ++i) desktop.starts.push(await desktopStart(i));
  desktop.herd = herdFigures((await runDesktop("herd", ["--scenario", HERD])).record);
  desktop.herdWindow = herdFigures((await runDesktop("herd_window", ["--scenario", HERD, "--frames", "3400"], { window: true })).record);
  for (const [key, name, window] of [["save", "photo", false], ["saveWindow", "photo_window", true]]) {
    const run = await runDesktop(name, ["--scenario", PHOTO, ...(window ? ["--frames", "300"] : [])], { window });
    if (!/ saved in /.test(run.log)) throw new Failure(`the desktop's picture (${name}) was never stored`);
    desktop[key] = saveFigures(run.record);
  }
  const browser = await measureBrowser();
  const result = { browser, desktop, sizes: sizes() };
  const text = [
    "Measured by `./dev.sh web-bench` (bench/web/bench.mjs): " + conditions(browser.version) + ".",
    "",
    table(result),
    "",
  ].join("\n");
  fs.writeFileSync(path.join(out, "results.md"), text);
  console.log("\n" + text);
  note(`the table is in ${path.join(out, "results.md")}`);
}

try {
  await main();
  process.exit(0);
} catch (e) {
  console.error(`web bench FAILED: ${e.message}`);
  if (!(e instanceof Failure)) console.error(e.stack);
  process.exit(1);
}
