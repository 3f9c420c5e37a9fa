// Measures the web build in headless Chromium: bytes downloaded (gzip, as web/serve.mjs sends
// them), time from navigation to the first drawn frame, and frame times while a level runs (the
// level started with a tap on the menu's real start button, as a player starts it, and measured
// from the game's own frame statistics once the menu has gone).
// Headless Chromium draws with SwiftShader (on the CPU), so its frame times are an upper bound
// of what a phone's GPU needs.
//
//   node web/bench/measure.mjs [--build build/web] [--loads 5] [--scale 1] [--compare DIR]
//
// --compare build/web-minimal (built by web/bench/minimal/build.sh) also loads the reference
// program, a minimal WebGL 2 program built with the same Emscripten, `loads` times, alternating
// with the game's loads in the same run, and prints both medians and their ratio: how much of
// the start-up is the game's own.
import path from 'node:path';
import { openBrowser, press, waitFor } from '../test/harness.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const buildDir = path.resolve(option('--build', 'build/web'));
const loads = Number(option('--loads', '5'));
const scale = Number(option('--scale', '1'));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const compareDir = option('--compare', null);
const referenceDir = compareDir && path.resolve(compareDir);

// One load in a fresh browser: { firstFrameMs, bytes }. Both pages note in
// window.tumbler.firstFrameMs the time their first frame's drawing was sent to WebGL (the
// browser shows it with its next frame): the reference's cube, the game's splash screen.
async function load(dir) {
  const b = await openBrowser({ buildDir: dir, width: 360, height: 640, deviceScaleFactor: scale });
  try {
    let bytes = 0;
    await b.cdp.send('Network.enable');
    b.cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
    await b.page.goto(b.url);
    await b.page.waitForFunction(() => window.tumbler && window.tumbler.firstFrameMs !== undefined, null,
      { polling: 100, timeout: 30000 });
    const firstFrameMs = await b.page.evaluate(() => window.tumbler.firstFrameMs);
    await b.page.waitForTimeout(500);
    return { firstFrameMs, bytes };
  } finally {
    await b.close();
  }
}

const firstFrames = [];
const referenceFrames = [];
let transferred = 0;
let referenceTransferred = 0;
for (let i = 0; i < loads; ++i) {
  // Alternating, the reference first every other time, so a drift in the machine's speed
  // falls on both.
  const order = referenceDir && i % 2 === 1 ? ['reference', 'game'] : ['game', 'reference'];
  for (const which of order) {
    if (which === 'game') {
      const { firstFrameMs, bytes } = await load(buildDir);
      firstFrames.push(firstFrameMs);
      if (i === 0) transferred = bytes;
    } else if (referenceDir) {
      const { firstFrameMs, bytes } = await load(referenceDir);
      referenceFrames.push(firstFrameMs);
      if (i === 0) referenceTransferred = bytes;
    }
  }
}
const list = (values) => values.map((t) => t.toFixed(0)).join(', ');
console.log(`download: ${(transferred / 1024).toFixed(0)} KiB transferred (all files, gzip where accepted)`);
console.log(`first frame: median ${median(firstFrames).toFixed(0)} ms after navigation over ${loads} loads ` +
  `(${list(firstFrames)})`);
if (referenceDir) {
  console.log(`reference program (${path.relative(process.cwd(), referenceDir) || referenceDir}): ` +
    `${(referenceTransferred / 1024).toFixed(0)} KiB transferred, first frame median ` +
    `${median(referenceFrames).toFixed(0)} ms over ${loads} loads (${list(referenceFrames)})`);
  console.log(`first frame, game / reference: ${(median(firstFrames) / median(referenceFrames)).toFixed(2)}x`);
}

// The browser's own frame cadence here: a page that only clears a WebGL canvas of the same size.
{
  const b = await openBrowser({ buildDir, width: 360, height: 640, deviceScaleFactor: scale });
  try {
    const intervals = await b.page.evaluate(() => new Promise((done) => {
      document.body.style.margin = '0';
      document.body.innerHTML = `<canvas width=${innerWidth * devicePixelRatio} height=${innerHeight * devicePixelRatio} ` +
        `style="display: block; width: ${innerWidth}px; height: ${innerHeight}px"></canvas>`;
      const gl = document.querySelector('canvas').getContext('webgl2', { antialias: false }); // as the game's
      const times = [];
      const frame = (now) => {
        gl.clearColor(times.length % 2, 0, 0, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        times.push(now);
        if (times.length < 240) requestAnimationFrame(frame);
        else done(times.slice(1).map((t, i) => t - times[i]));
      };
      requestAnimationFrame(frame);
    }));
    console.log(`blank WebGL page: frame interval median ${median(intervals).toFixed(1)} ms`);
  } finally {
    await b.close();
  }
}

const b = await openBrowser({ buildDir, width: 360, height: 640, deviceScaleFactor: scale });
try {
  await b.page.goto(b.url);
  await waitFor(b.page, 'the menu', (s) => s.state === 'Menu', 90000);
  console.log(`level: tapped ${await press(b, /^(Play|Start)/i, 'start')}`);
  await waitFor(b.page, 'the level under way', (s) => s.state === 'Gameplay' && s.levelActive, 15000);
  await b.page.waitForTimeout(1000); // the camera's blend into the level
  await b.page.evaluate(() => window.tumbler.stats()); // what came before the level
  await b.page.waitForTimeout(8000);
  const frames = await b.page.evaluate(() => window.tumbler.stats());
  const last = await b.page.evaluate(() => window.tumbler.state());
  if (last.state !== 'Gameplay' || !last.levelActive) throw new Error(`the level ended early: ${last.state}`);
  const pick = (key) => frames.map((f) => f[key]);
  console.log(`level running at ${last.canvas[0]}x${last.canvas[1]} pixels over ${frames.length} frames: ` +
    `frame median ${median(pick('frameMs')).toFixed(1)} ms, work in the frame median ` +
    `${median(pick('workMs')).toFixed(1)} ms (game ${median(pick('simulationMs')).toFixed(2)} ms), ` +
    `draw calls median ${median(pick('drawCalls'))} (see-through ${median(pick('transparentDrawCalls'))}, ` +
    `shadow ${median(pick('shadowDrawCalls'))}, UI ${median(pick('uiDrawCalls'))})`);
} finally {
  await b.close();
}
