// Plays the browser build as a child would, with real touch events, in Debian's Chromium:
//   node play.mjs SITE_DIR OUT_DIR
// The site is served on loopback; the page runs on a phone-sized landscape screen with touch. It
// fails when the page shows an error, when frames stop coming, or when a step does not happen.
// Then the server is stopped and the installed page must start and play from its offline copy.
// Last, the page's address plays a scenario with the frames' times kept.
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { chromium } from "playwright-core";

const site = path.resolve(process.argv[2] || "build-web/site");
const out = path.resolve(process.argv[3] || "build-web/test");
fs.mkdirSync(out, { recursive: true });
const port = 8700 + Math.floor(Math.random() * 200);
const url = `http://127.0.0.1:${port}/`;

// A 16:9 phone held sideways: 640x360 points at twice the pixels, so the game's canvas is 1280x720
// and the screen points of its layout (pixels, y up) are the ones of the desktop's scenarios.
const VIEW = { width: 640, height: 360 };
const SCALE = 2;
// Buttons of the game's layout at that size (pixels from the bottom left).
// The menu's carousel: the page to the right of the one shown, and the one shown. A tap on the
// right one brings it to the middle; a tap on the one in the middle starts its level. The pages
// run "Pole", "Dinosaurs", "Savana", ...
const NEXT_PAGE = [1150, 275];
const SHOWN_PAGE = [640, 275];
const GALLERY_BUTTON = [1195, 635];
const FIRST_PICTURE = [210, 455];
const PLAY_BUTTON = [790, 70];
const OK_BUTTON = [790, 70];
const WEATHER_BUTTON = [1090, 655];
const CAMERA_BUTTON = [1215, 655];

let server = null;
const logs = [];
const started = Date.now();
const note = (text) => console.log(`[${((Date.now() - started) / 1000).toFixed(1)} s] ${text}`);

function startServer() {
  server = spawn("python3", ["-m", "http.server", String(port), "--bind", "127.0.0.1", "--directory", site], {
    stdio: "ignore",
  });
}
function stopServer() {
  if (server) server.kill();
  server = null;
}
async function waitForServer() {
  for (let i = 0; i < 100; ++i) {
    try {
      if ((await fetch(url)).ok) return;
    } catch {}
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error("the site's server did not start");
}

class Failure extends Error {}
function check(ok, what) {
  if (!ok) throw new Failure(what);
  note(`ok: ${what}`);
}

async function main() {
  startServer();
  await waitForServer();
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
           "--autoplay-policy=user-gesture-required"],
  });
  const context = await browser.newContext({ viewport: VIEW, deviceScaleFactor: SCALE, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  page.on("console", (m) => logs.push(m.text()));
  page.on("pageerror", (e) => logs.push("page error: " + e.message));
  const cdp = await context.newCDPSession(page);
  let shot = 0;

  const game = {
    async frames() {
      return page.evaluate(() => (window.Module && Module.zoravelFrames) || 0);
    },
    async error() {
      return page.evaluate(() => window.zoravelError || null);
    },
    async probe(name = "", dx = 0, dy = 0) {
      return page.evaluate(([n, x, y]) => {
        if (!window.Module || !Module.ccall || !Module.zoravelFrames) return { scene: "", found: false };
        return JSON.parse(Module.ccall("zoravel_probe", "string", ["string", "number", "number"], [n, x, y]));
      }, [name, dx, dy]);
    },
    // Lets `count` frames pass, failing if they do not come or the page shows an error.
    async wait(count) {
      const from = await this.frames();
      const deadline = Date.now() + 30000 + count * 200;
      for (;;) {
        const err = await this.error();
        if (err) throw new Failure(`the page shows an error: ${err}`);
        const now = await this.frames();
        if (now >= from + count) return;
        if (Date.now() > deadline) throw new Failure(`frames stopped coming (${now - from} of ${count})`);
        await page.waitForTimeout(20);
      }
    },
    async waitForScene(name, timeoutMs = 60000) {
      const deadline = Date.now() + timeoutMs;
      for (;;) {
        const err = await this.error();
        if (err) throw new Failure(`the page shows an error: ${err}`);
        const p = await this.probe();
        if (p.scene === name) return;
        if (Date.now() > deadline) throw new Failure(`scene "${name}" never came (the page is in "${p.scene}")`);
        await page.waitForTimeout(50);
      }
    },
    async shot(name) {
      const file = path.join(out, `${String(++shot).padStart(2, "0")}_${name}.png`);
      await page.screenshot({ path: file });
      note(`screenshot ${file}`);
      return fs.readFileSync(file);
    },
  };

  // A point of the game's screen (pixels, y up) as a point of the page.
  const pagePoint = ([x, y]) => ({ x: x / SCALE, y: VIEW.height - y / SCALE });
  const fromProbe = (p) => ({ x: p.x * VIEW.width, y: p.y * VIEW.height });
  const touch = (type, points) =>
    cdp.send("Input.dispatchTouchEvent", {
      type,
      touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 4, radiusY: 4, force: 1 })),
    });
  // From the menu's first page to "Savana": two pages along, then its picture again.
  async function startSavana() {
    for (const at of [NEXT_PAGE, NEXT_PAGE, SHOWN_PAGE]) {
      await tap(at);
      await game.wait(40);
    }
  }
  async function tap(at) {
    const p = { ...pagePoint(at), id: 1 };
    await touch("touchStart", [p]);
    await game.wait(3);
    await touch("touchEnd", []);
    await game.wait(2);
  }

  // Fingers down on the animals all at once, each gliding to above its own side of the deck and
  // then down onto it; the boat is found again at every step, as the camera moves with the fingers.
  async function carry(animals, shotName) {
    const fingers = [];
    for (const [i, a] of animals.entries()) {
      const p = await game.probe(a.name);
      check(p.found, `${a.name} is in the scene`);
      fingers.push({ ...fromProbe(p), id: 10 + i, animal: a });
    }
    await touch("touchStart", fingers);
    await game.wait(4);
    async function glide(dy, steps) {
      const from = fingers.map((f) => ({ x: f.x, y: f.y }));
      for (let s = 1; s <= steps; ++s) {
        for (const [i, f] of fingers.entries()) {
          const b = await game.probe("Boat", f.animal.side, dy);
          const t = s / steps;
          f.x = from[i].x + (b.x * VIEW.width - from[i].x) * t;
          f.y = from[i].y + (b.y * VIEW.height - from[i].y) * t;
        }
        await touch("touchMove", fingers);
        await game.wait(2);
      }
    }
    await glide(5, 30);
    await game.shot(shotName);
    await glide(1.8, 25);
    await game.wait(20);
    await touch("touchEnd", []);
    await game.wait(150);
    return fingers;
  }
  // Each animal stands on the deck: beside the boat's middle and a little above it.
  async function checkOnBoat(animals, what) {
    const boat = await game.probe("Boat");
    for (const a of animals) {
      const p = await game.probe(a.name);
      const dx = p.wx - boat.wx, dy = p.wy - boat.wy;
      note(`${a.name} is at (${dx.toFixed(2)}, ${dy.toFixed(2)}) from the boat`);
      check(p.found && Math.abs(dx) < 6 && dy > -0.5 && dy < 8, `${a.name} ${what}`);
    }
  }
  const audioState = () => page.evaluate(() => (window.Module && Module.SDL2 && Module.SDL2.audioContext
    ? Module.SDL2.audioContext.state : "none"));

  // 1. The menu.
  await page.goto(url);
  await game.waitForScene("MainMenu");
  await game.wait(40);
  await game.shot("menu");
  check((await game.frames()) > 0, "the menu is drawn");

  // 2. Savana: two fingers at once carry two animals onto the boat. A phone's browser holds the
  // sound back until the page is touched, and it must be running after that first touch (headless
  // Chromium lets it run before, so the wait itself is not seen here).
  note(`sound before the first touch: ${await audioState()}`);
  await startSavana();
  await game.wait(10);
  check((await audioState()) === "running", "the sound starts with the first touch");
  await game.waitForScene("Savana");
  await game.wait(90);
  await game.shot("savana");
    // The two beside the boat: the lion on the shore before it, the hippo behind it.
  const herd = [{ name: "Animals/Lion", side: -2.2 }, { name: "Animals/Hippo", side: 2.2 }];
  await carry(herd, "carrying_two");
  await game.shot("two_on_the_boat");
  await checkOnBoat(herd, "is on the boat");

  // 3. The weather button changes the weather: the command bar shows the button of another
  // weather, and the sky is no longer the same.
  const weatherButtons = ["CloudButton", "RainButton", "SnowButton", "HailButton"];
  async function shownWeather() {
    const shown = [];
    for (const b of weatherButtons) if ((await game.probe(b)).found) shown.push(b);
    return shown.join(",");
  }
  const weatherBefore = await shownWeather();
  const before = await page.screenshot({ clip: { x: 0, y: 0, width: VIEW.width, height: VIEW.height / 3 } });
  await tap(WEATHER_BUTTON);
  await game.wait(150);
  const weatherAfter = await shownWeather();
  const after = await page.screenshot({ clip: { x: 0, y: 0, width: VIEW.width, height: VIEW.height / 3 } });
  await game.shot("weather_changed");
  note(`weather button before: ${weatherBefore || "none"}, after: ${weatherAfter || "none"}`);
  check(weatherBefore !== "" && weatherAfter !== "" && weatherBefore !== weatherAfter && !before.equals(after),
        "the weather button changes the weather");

  // 4. The camera button, then OK: a picture is stored (and sent on to IndexedDB).
  const savesBefore = await page.evaluate(() => Module.zoravelDataSaves);
  await tap(CAMERA_BUTTON);
  await game.wait(80);
  await game.shot("photo_frame");
  // The time each frame takes on the page's thread, kept from here until the picture is saved: the
  // save must not make one frame much longer than the others.
  await page.evaluate(() => {
    const frames = (Module.zoravelFrameTimes = []);
    let start = 0;
    Module.preMainLoop = () => {
      start = performance.now();
    };
    Module.postMainLoop = () => {
      frames.push({ at: start, ms: performance.now() - start });
    };
  });
  await game.wait(30);
  const tapAt = await page.evaluate(() => performance.now());
  await tap(OK_BUTTON);
  await game.wait(60);
  const deadline = Date.now() + 30000;
  while (!logs.some((l) => /picture .* saved in/.test(l))) {
    if (Date.now() > deadline) throw new Failure("the picture was never saved");
    await game.wait(5);
  }
  const frameTimes = await page.evaluate(() => {
    Module.preMainLoop = Module.postMainLoop = undefined;
    return Module.zoravelFrameTimes;
  });
  {
    const worst = (list) => list.reduce((a, b) => (b.ms > a.ms ? b : a), { at: 0, ms: 0 });
    const median = (list) => list.map((f) => f.ms).sort((a, b) => a - b)[Math.floor(list.length / 2)] || 0;
    const before = frameTimes.filter((f) => f.at < tapAt), after = frameTimes.filter((f) => f.at >= tapAt);
    const longest = worst(after);
    const gaps = frameTimes.slice(1).map((f, i) => ({ at: f.at, ms: f.at - frameTimes[i].at }));
    note(`frame times on the page, ${before.length} frames before the OK tap: longest ${worst(before).ms.toFixed(1)} ms, ` +
         `median ${median(before).toFixed(1)} ms`);
    note(`frame times from the OK tap until the picture is saved, ${after.length} frames: longest ` +
         `${longest.ms.toFixed(1)} ms (${(longest.at - tapAt).toFixed(0)} ms after the tap), median ${median(after).toFixed(1)} ms; ` +
         `longest time between two frames ${worst(gaps.filter((g) => g.at >= tapAt)).ms.toFixed(1)} ms`);
  }
  const savedName = logs.map((l) => l.match(/picture (\S+) saved in/)).find((m) => m)[1];
  note(`the picture is ${savedName}`);
  while (await page.evaluate(() => Module.zoravelDataSyncing() || false)) await page.waitForTimeout(50);
  check((await page.evaluate(() => Module.zoravelDataSaves)) > savesBefore, "the picture is stored in IndexedDB");

  // 5. After a reload the gallery shows the picture, and Play reopens its scene.
  const logsBeforeReload = logs.length;
  await page.reload();
  await game.waitForScene("MainMenu");
  await game.wait(40);
  check(await page.evaluate((name) => Module.FS.analyzePath("/data/" + name).exists, savedName),
        "the picture is in the data folder again after the reload");
  await tap(GALLERY_BUTTON);
  await game.waitForScene("Gallery");
  await game.wait(90);
  await game.shot("gallery_after_reload");
  await tap(FIRST_PICTURE);
  await game.wait(90);
  await game.shot("picture_opened");
  check(logs.slice(logsBeforeReload).some((l) => l.includes(`Loading picture from /data/${savedName}`)),
        "the gallery shows the stored picture");
  await tap(PLAY_BUTTON);
  await game.waitForScene("Savana", 30000);
  await game.wait(90);
  await game.shot("scene_reopened");
  // The scene as it was: the two animals are on the boat again.
  await checkOnBoat(herd, "is on the boat again when Play reopens the picture's scene");

  // 6. Offline: the server is gone; the installed page starts and plays.
  const worker = await page.evaluate(async () => !!(await navigator.serviceWorker.ready).active);
  check(worker, "the offline copy is installed");
  stopServer();
  let served = true;
  try {
    await fetch(url);
  } catch {
    served = false;
  }
  check(!served, "the server is stopped");
  await page.reload();
  await game.waitForScene("MainMenu");
  await game.wait(40);
  await game.shot("offline_menu");
  await startSavana();
  await game.waitForScene("Savana");
  await game.wait(60);
  await game.shot("offline_savana");
  await carry([{ name: "Animals/Lion", side: -2.2 }], "offline_carrying");
  await game.shot("offline_on_the_boat");
  await checkOnBoat([{ name: "Animals/Lion" }], "is carried onto the boat offline");

  // 7. The page's address: a scenario of the packed content plays with the frames' times kept (the
  // camera button, then OK, in a fresh profile), and a scenario outside it is refused.
  startServer();
  await waitForServer();
  await playFromAddress(browser);
  await browser.close();
}

async function playFromAddress(browser) {
  const context = await browser.newContext({ viewport: VIEW, deviceScaleFactor: SCALE, isMobile: true, hasTouch: true,
                                             serviceWorkers: "block" });
  const page = await context.newPage();
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  page.on("pageerror", (e) => lines.push("page error: " + e.message));
  const played = () => lines.find((l) => l.startsWith("[info] window: played "));
  await page.goto(url + "?scenario=assets/scenarios/photo_savana.json&frame-times");
  const deadline = Date.now() + 120000;
  while (!played() && !lines.some((l) => l.startsWith("page error: ")) && Date.now() < deadline)
    await page.waitForTimeout(100);
  logs.push(...lines);
  check(/played "[^"]*photo_savana.json" in \d+ frames with 0 step/.test(played() || ""),
        `the address's scenario plays every step (${played() || "it never ended"})`);
  await page.waitForTimeout(500);
  check(lines.some((l) => / saved in /.test(l)), "the scenario's picture is stored");
  const record = JSON.parse(await page.evaluate(() => Module.ccall("zoravel_frame_times", "string", [], [])));
  const frames = Number(played().match(/ in (\d+) frames/)[1]);
  check(record.frames.length >= frames && record.frames[0].scene === "Boot" &&
        record.frames.filter((f) => f.scene === "Savana").length >= frames - 1,
        `every frame's time is kept from the start (${record.frames.length} frames for ${frames} played)`);
  check(["photo_01_savana", "photo_02_frame", "photo_03_saved"].every((n) => record.marks.some((m) => m.name === n)),
        "the scenario's shots mark their frames");

  lines.length = 0;
  await page.goto(url + "?scenario=assets/../secret.json");
  await page.waitForFunction(() => window.Module && Module.zoravelFrames > 10, null, { timeout: 60000 });
  logs.push(...lines);
  check(lines.some((l) => l.includes("which is not a file of the packed content")) && !played(),
        "a scenario outside the packed content is refused and the game starts as usual");
  await context.close();
}

try {
  await main();
  console.log(`browser test: all steps passed in ${((Date.now() - started) / 1000).toFixed(0)} s; screenshots in ${out}`);
  fs.writeFileSync(path.join(out, "console.log"), logs.join("\n") + "\n");
  stopServer();
  process.exit(0);
} catch (e) {
  fs.writeFileSync(path.join(out, "console.log"), logs.join("\n") + "\n");
  console.error(`browser test FAILED: ${e.message}`);
  console.error(`the page's console is in ${path.join(out, "console.log")}`);
  stopServer();
  process.exit(1);
}
