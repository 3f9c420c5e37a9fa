// Where the browser's start-up goes: samples the page from navigation to the first drawn frame
// with Chromium's profiler and prints the functions with the most time, by self time and with
// what they call. Function names need a build linked with --profiling-funcs:
//
//   cmake -S . -B build/web-prof -G Ninja -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/Emscripten.cmake \
//     -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXE_LINKER_FLAGS_RELEASE="-O2 -flto --profiling-funcs"
//   cmake --build build/web-prof && node web/bench/profile-startup.mjs --build build/web-prof
//
// The profiler slows calls between JavaScript and the wasm most: read the shares, not the times.
import path from 'node:path';
import { openBrowser } from '../test/harness.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const buildDir = path.resolve(option('--build', 'build/web-prof'));
const count = Number(option('--top', '30'));

const b = await openBrowser({ buildDir, width: 360, height: 640, deviceScaleFactor: 1 });
try {
  await b.cdp.send('Profiler.enable');
  await b.cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  await b.cdp.send('Profiler.start');
  await b.page.goto(b.url);
  await b.page.waitForFunction(() => window.tumbler && window.tumbler.firstFrameMs !== undefined, null,
    { polling: 20, timeout: 30000 });
  const { profile } = await b.cdp.send('Profiler.stop');
  console.log(`first frame ${(await b.page.evaluate(() => window.tumbler.firstFrameMs)).toFixed(0)} ms`);

  const nodes = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const name = (id) => nodes.get(id).callFrame.functionName || '(anonymous)';
  const self = new Map(), total = new Map();
  profile.samples.forEach((id, i) => {
    const ms = (profile.timeDeltas[i + 1] ?? 0) / 1000;
    self.set(name(id), (self.get(name(id)) || 0) + ms);
    const seen = new Set(); // recursion counts once
    for (let at = id; at !== undefined; at = parent.get(at)) {
      if (seen.has(name(at))) continue;
      seen.add(name(at));
      total.set(name(at), (total.get(name(at)) || 0) + ms);
    }
  });
  const print = (title, times) => {
    console.log(title);
    for (const [fn, ms] of [...times].sort((x, y) => y[1] - x[1]).slice(0, count))
      console.log(`${ms.toFixed(1).padStart(8)} ms  ${fn.slice(0, 120)}`);
  };
  print('self time', self);
  print('with callees', total);
} finally {
  await b.close();
}
