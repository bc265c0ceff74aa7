'use strict';
// The system's Chromium driven through puppeteer-core (which never downloads a browser of its own),
// and a page wrapper that knows the game's bridge: its state, its dump and its screen layout.
const puppeteer = require('puppeteer-core');
const {findThreeEqual} = require('./board');

const CHROMIUM = process.env.LINKFALL_CHROMIUM || '/usr/bin/chromium';
// Everything below runs on a slow shared machine: waits are long, and they end as soon as the page
// reports what they wait for.
const STATE_TIMEOUT_MS = Number(process.env.LINKFALL_WEB_TIMEOUT_MS || 600000);

// Chromium's own words when something reads a WebGL frame back to the CPU.
const READ_BACK = /GPU stall due to ReadPixels/;

const PHONE = {
  viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
    'Chrome/126.0.0.0 Mobile Safari/537.36',
};

async function launchBrowser() {
  const args = [
    // No GPU here: WebGL runs on SwiftShader, which newer Chromium only allows when asked.
    '--enable-unsafe-swiftshader',
    // The page's compositing on SwiftShader too, as a phone's GPU would do it. Without this the
    // browser composites in software and reads every WebGL frame back to the CPU ("GPU stall due
    // to ReadPixels"), which also costs a 3x phone's canvas most of its start-up.
    '--use-angle=swiftshader',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-default-apps',
    '--disable-extensions',
    '--disable-sync',
    '--no-first-run',
    '--no-default-browser-check',
    '--mute-audio',
    '--autoplay-policy=no-user-gesture-required',
    // A hidden tab keeps running its timers at full speed; the game must still pause on its own.
    '--disable-background-timer-throttling',
    '--disable-renderer-backgrounding',
  ];
  // Chromium's sandbox cannot start as root; anywhere else it stays on.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    args,
    protocolTimeout: STATE_TIMEOUT_MS + 60000,
  });
}

// One tab of the game. Every console error and uncaught exception is kept, so a test can check
// that a run left none; `allowErrors` names the ones a test expects (a refused cross-origin call).
class GamePage {
  static async open(context, {phone = false, viewport = null} = {}) {
    const page = await context.newPage();
    if (phone) await page.emulate(PHONE);
    else if (viewport) await page.setViewport(viewport);
    return new GamePage(page);
  }

  constructor(page) {
    this.page = page;
    this.errors = [];
    this.logs = [];
    this.allowErrors = [];
    // Every address the page asked for, in order (the page itself, its files, any server).
    this.requests = [];
    page.on('request', (request) => this.requests.push(request.url()));
    page.on('console', (msg) => {
      const text = msg.text();
      this.logs.push(`${msg.type()}: ${text}`);
      // A frame read back from the GPU stalls the page: nothing in a run without a screenshot
      // may ask for one.
      if (msg.type() === 'error' || READ_BACK.test(text)) this.errors.push(text + locationOf(msg));
    });
    page.on('pageerror', (err) => this.errors.push('uncaught: ' + (err && err.message)));
  }

  unexpectedErrors() {
    return this.errors.filter((e) => !this.allowErrors.some((pattern) => pattern.test(e)));
  }

  async goto(url) {
    await this.page.goto(url, {waitUntil: 'domcontentloaded', timeout: STATE_TIMEOUT_MS});
  }

  async reload() {
    await this.page.reload({waitUntil: 'domcontentloaded', timeout: STATE_TIMEOUT_MS});
  }

  // Waits until window.linkfall reports `state` (or any of several); fails at once on "failed".
  async waitState(...states) {
    const handle = await this.page.waitForFunction(
      (wanted) => window.linkfall && (wanted.includes(window.linkfall.state) || window.linkfall.state === 'failed'),
      {timeout: STATE_TIMEOUT_MS, polling: 100}, states).catch((e) => {
      throw new Error(`${e.message} waiting for the state ${states.join(' or ')}; the page's last lines:\n${this.tail()}`);
    });
    await handle.dispose();
    const {state, error} = await this.page.evaluate(() => ({state: window.linkfall.state, error: window.linkfall.error}));
    if (state === 'failed') throw new Error(`the page failed to run the game: ${error}\n${this.tail()}`);
    return state;
  }

  // Waits until `predicate(dump, arg)` holds for the game's dump, checked once per animation frame.
  async waitDump(predicate, arg = null) {
    const handle = await this.page.waitForFunction(
      (source, value) => {
        if (!window.linkfall || window.linkfall.state !== 'started') return false;
        return new Function('dump', 'arg', 'return (' + source + ')(dump, arg);')(window.linkfall.dump(), value);
      },
      {timeout: STATE_TIMEOUT_MS, polling: 'raf'}, predicate.toString(), arg).catch((e) => {
      throw new Error(`${e.message} waiting for ${predicate}; the page's last lines:\n${this.tail()}`);
    });
    await handle.dispose();
    return this.dump();
  }

  // Waits until the board is at rest and takes touches (every cell holds a ball, no move or prop
  // is under way), and `predicate` holds too.
  waitSettled(predicate = () => true, arg = null) {
    const source = `(d, arg) => d.running && !d.locked && d.queued === 0 && d.chain.length === 0 &&
      d.board.values.every((v) => v > 0) && (${predicate})(d, arg)`;
    return this.waitDump(source, arg);
  }

  dump() {
    return this.page.evaluate(() => window.linkfall.dump());
  }

  // The game's own log file in the page's data folder: every line, also those below the console's
  // level.
  logFile() {
    return this.page.evaluate(() => new TextDecoder().decode(window.Module.FS.readFile('/data/linkfall.log')));
  }

  // Lets the page draw `count` frames.
  frames(count) {
    return this.page.evaluate((n) => new Promise((resolve) => {
      const step = () => (--n <= 0 ? resolve() : requestAnimationFrame(step));
      requestAnimationFrame(step);
    }), count);
  }

  // Maps a point of the game's screen (the dump's "layout") to CSS pixels of the page.
  async toPage(layout, [x, y]) {
    const rect = await this.page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return {left: r.left, top: r.top, width: r.width, height: r.height};
    });
    return {
      x: rect.left + (x * rect.width) / layout.screen[0],
      y: rect.top + (y * rect.height) / layout.screen[1],
    };
  }

  // A finger put down on the first point, slid over the others a few frames each, and lifted.
  async touchDrag(layout, points) {
    const touch = this.page.touchscreen;
    const first = await this.toPage(layout, points[0]);
    await touch.touchStart(first.x, first.y);
    await this.frames(3);
    for (const point of points.slice(1)) {
      const p = await this.toPage(layout, point);
      await touch.touchMove(p.x, p.y);
      await this.frames(3);
    }
    await touch.touchEnd();
    await this.frames(2);
  }

  // Drags over three equal neighbours of the board at rest in `settled` and waits until the merge
  // has scored and the board is at rest again; returns that dump.
  async mergeThree(settled) {
    const chain = findThreeEqual(settled.board);
    if (!chain) throw new Error(`no three equal neighbours on ${JSON.stringify(settled.board.values)}`);
    await this.touchDrag(settled.layout, chain.map((i) => settled.layout.cells[i]));
    return this.waitSettled((d, score) => d.level.Score > score, settled.level.Score);
  }

  async tap(layout, point) {
    const p = await this.toPage(layout, point);
    await this.page.touchscreen.tap(p.x, p.y);
  }

  // The last lines the page logged, for a failure message.
  tail(count = 30) {
    return this.logs.slice(-count).join('\n');
  }
}

function locationOf(msg) {
  const where = msg.location && msg.location();
  return where && where.url ? ` (${where.url})` : '';
}

module.exports = {launchBrowser, GamePage, PHONE, STATE_TIMEOUT_MS};
