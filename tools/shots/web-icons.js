'use strict';
// Draws the web app's icons from the game's own rendering: the desktop build renders a seeded board
// at 2160 x 3840, and the four balls of its top-left corner become the icon (192 and 512 pixels,
// rounded), and a maskable 512 one that keeps them inside the circle every launcher's mask leaves.
//   node tools/shots/web-icons.js        (writes web/icons/*.png; needs a native build, see below)
// The native build is build/release if it has the game, else LINKFALL_NATIVE_BUILD or build/asan.
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const ROOT = path.resolve(__dirname, '../..');
const {launchBrowser} = require(path.join(ROOT, 'tests/web/lib/browser'));

function nativeGame() {
  const candidates = [process.env.LINKFALL_NATIVE_BUILD, 'build/release', 'build/asan'].filter(Boolean);
  for (const dir of candidates) {
    const game = path.resolve(ROOT, dir, 'linkfall');
    if (fs.existsSync(game)) return game;
  }
  throw new Error('no native build of the game: run ./dev run or ./dev test first');
}

function renderBoard(dir) {
  const shot = path.join(dir, 'board.png');
  const dump = path.join(dir, 'board.json');
  const run = spawnSync(nativeGame(), ['--headless', '--data-dir', path.join(dir, 'data'), '--assets',
    path.join(ROOT, 'assets'), '--screen', '2160x3840', '--fixed-dt', '16', '--seed', '7', '--frames', '150',
    '--screenshot', shot, '--dump', dump], {
    env: {...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy', ASAN_OPTIONS: 'detect_leaks=0'},
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  if (run.status !== 0) throw new Error(`the game ended with ${run.status}`);
  return {png: fs.readFileSync(shot), layout: JSON.parse(fs.readFileSync(dump, 'utf8')).layout};
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'linkfall-icons-'));
  try {
    const {png, layout} = renderBoard(dir);
    // Cells 15, 16, 20 and 21: the two left balls of the two top rows.
    const corner = [15, 16, 20, 21].map((i) => layout.cells[i]);
    const centre = [corner.reduce((s, c) => s + c[0], 0) / 4, corner.reduce((s, c) => s + c[1], 0) / 4];
    const pitch = corner[1][0] - corner[0][0];
    const browser = await launchBrowser();
    try {
      const page = await browser.newPage();
      const icons = await page.evaluate(async (source, [cx, cy], pitch) => {
        const image = new Image();
        image.src = source;
        await image.decode();
        // Two cells a side: the cut runs through the gaps, clear of the neighbouring balls.
        const side = pitch * 2;
        const crop = [cx - side / 2, cy - side / 2, side, side];
        const draw = (size, maskable) => {
          const canvas = document.createElement('canvas');
          canvas.width = canvas.height = size;
          const g = canvas.getContext('2d');
          g.imageSmoothingQuality = 'high';
          if (maskable) {
            // The board's own colour under the whole square; the balls fit the central circle
            // (a diameter of 80%), whatever shape the launcher cuts.
            const probe = document.createElement('canvas').getContext('2d');
            probe.drawImage(image, cx, cy - pitch / 2, 1, 1, 0, 0, 1, 1);
            const [r, gr, b] = probe.getImageData(0, 0, 1, 1).data;
            g.fillStyle = `rgb(${r}, ${gr}, ${b})`;
            g.fillRect(0, 0, size, size);
            const inner = Math.round(size * 0.6);
            const at = (size - inner) / 2;
            g.beginPath();
            g.roundRect(at, at, inner, inner, inner * 0.22);
            g.clip();
            g.drawImage(image, ...crop, at, at, inner, inner);
          } else {
            g.beginPath();
            g.roundRect(0, 0, size, size, size * 0.22);
            g.clip();
            g.drawImage(image, ...crop, 0, 0, size, size);
          }
          return canvas.toDataURL('image/png');
        };
        return {'icon-192.png': draw(192, false), 'icon-512.png': draw(512, false),
          'icon-maskable-512.png': draw(512, true)};
      }, 'data:image/png;base64,' + png.toString('base64'), centre, pitch);
      const out = path.join(ROOT, 'web/icons');
      fs.mkdirSync(out, {recursive: true});
      for (const [name, url] of Object.entries(icons)) {
        fs.writeFileSync(path.join(out, name), Buffer.from(url.split(',')[1], 'base64'));
        console.log(`web/icons/${name}`);
      }
    } finally {
      await browser.close();
    }
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

main().catch((e) => {
  console.error(`web-icons: ${e.message}`);
  process.exit(1);
});
