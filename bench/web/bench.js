'use strict';
// Figures of the browser build: how much a player downloads (each file compressed as a web server
// sends it, with gzip and with brotli), and how long headless Chromium takes from navigation to the
// first frame, to the board on screen and to the start of play, from a cold cache. Run by
// ./dev bench after the web build.
//   node bench/web/bench.js [RUNS]
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const ROOT = path.resolve(__dirname, '../..');
const {GamePage, launchBrowser} = require(path.join(ROOT, 'tests/web/lib/browser'));
const {startStaticServer} = require(path.join(ROOT, 'tests/web/lib/static-server'));
const WEB_DIR = path.resolve(ROOT, process.env.LINKFALL_WEB_DIR || 'build/web');
// What a first visit downloads before the game starts.
const DOWNLOAD = ['index.html', 'page.js', 'settings.json', 'linkfall.js', 'linkfall.wasm', 'linkfall.data'];

function kb(bytes) {
  return (bytes / 1000).toFixed(1) + ' kB';
}

function sizes() {
  const rows = [];
  const total = {raw: 0, gzip: 0, brotli: 0};
  for (const name of DOWNLOAD) {
    const file = path.join(WEB_DIR, name);
    if (!fs.existsSync(file)) continue;
    const body = fs.readFileSync(file);
    const row = {
      name,
      raw: body.length,
      // What a server compressing on the fly sends (its usual level), and a host that keeps
      // brotli copies made once at the highest quality.
      gzip: zlib.gzipSync(body, {level: 6}).length,
      brotli: zlib.brotliCompressSync(body, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11,
        [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length}}).length,
    };
    rows.push(row);
    for (const k of Object.keys(total)) total[k] += row[k];
  }
  return {rows, total};
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// The phone of the browser tests, and the same screen at one pixel per CSS pixel: without a GPU
// the browser draws in software, and the difference shows what the drawing costs.
const PROFILES = [
  {name: '390x844@3', open: {phone: true}},
  {name: '390x844@1', open: {viewport: {width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true}}},
];

const MOMENTS = {
  first: 'navigation to first frame',
  board: 'navigation to board',
  started: 'navigation to play',
};

async function startTimes(runs, profile) {
  const server = await startStaticServer(WEB_DIR);
  const browser = await launchBrowser();
  const times = {first: [], board: [], started: []};
  try {
    // The first page of a fresh browser also waits for its GPU process to start (about a second
    // with SwiftShader), which a phone's browser has long done: that run is not counted.
    for (let i = -1; i < runs; ++i) {
      // A context of its own each time: nothing cached, nothing stored, as on a first visit.
      const context = await browser.createBrowserContext();
      const game = await GamePage.open(context, profile.open);
      await game.goto(server.url('seed=7'));
      await game.waitState('started');
      const t = await game.page.evaluate(() => ({
        first: window.linkfall.firstFrameMs, board: window.linkfall.shownMs.board, started: window.linkfall.startedMs,
      }));
      if (i >= 0) for (const k of Object.keys(times)) times[k].push(t[k]);
      await context.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
  return times;
}

async function main() {
  if (!fs.existsSync(path.join(WEB_DIR, 'linkfall.wasm'))) throw new Error(`no web build in ${WEB_DIR}`);
  const runs = Number(process.argv[2] || 5);
  const {rows, total} = sizes();
  console.log('== web: download size (raw / gzip -6 / brotli -q 11)');
  for (const r of [...rows, {name: 'total', ...total}]) {
    console.log(`${r.name.padEnd(16)} ${kb(r.raw).padStart(11)} ${kb(r.gzip).padStart(11)} ${kb(r.brotli).padStart(11)}`);
  }
  const ms = (v) => v.toFixed(0) + ' ms';
  for (const profile of PROFILES) {
    const times = await startTimes(runs, profile);
    console.log(`== web: start in headless Chromium, ${profile.name}, cold cache, median of ${runs}`);
    for (const [k, label] of Object.entries(MOMENTS)) {
      console.log(`${label.padEnd(27)} ${ms(median(times[k])).padStart(8)}   (runs: ${times[k].map(ms).join(', ')})`);
    }
  }
}

main().catch((e) => {
  console.error(`web bench: ${e.message}`);
  process.exit(1);
});
