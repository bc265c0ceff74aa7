'use strict';
// The native programs a browser test runs beside the page: the desktop game, to compare against,
// and the reference cash-out center, to talk to.
const {spawn} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');

const ROOT = path.resolve(__dirname, '../../..');
const NATIVE_BUILD = path.resolve(ROOT, process.env.LINKFALL_NATIVE_BUILD || 'build/asan');
const GAME = path.join(NATIVE_BUILD, 'linkfall');
const CENTER = path.join(NATIVE_BUILD, 'tools/center-server/linkfall-center');
const SAMPLE_RULES = path.join(ROOT, 'tools/center-server/sample-rules.json');

function tempDir(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `linkfall-web-${name}-`));
}

// Runs the desktop game headless with `args` in a fresh data folder and returns its dump.
function runNative(args) {
  const dir = tempDir('native');
  const dumpFile = path.join(dir, 'dump.json');
  const child = spawn(GAME, ['--headless', '--data-dir', path.join(dir, 'data'), '--assets', path.join(ROOT, 'assets'),
    ...args, '--dump', dumpFile], {
    env: {...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy', ASAN_OPTIONS: 'detect_leaks=0'},
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr = (stderr + chunk).slice(-4000); });
  return new Promise((resolve, reject) => {
    child.on('error', reject);
    child.on('exit', (code) => {
      try {
        if (code !== 0) throw new Error(`${GAME} ended with ${code}:\n${stderr}`);
        resolve(JSON.parse(fs.readFileSync(dumpFile, 'utf8')));
      } catch (e) {
        reject(e);
      } finally {
        fs.rmSync(dir, {recursive: true, force: true});
      }
    });
  });
}

// Starts linkfall-center on a free loopback port; `lines` collects its request log.
async function startCenter({secret, allowOrigins = []}) {
  // --parent-pid: should this test process die, the center goes with it.
  const args = ['--rules', SAMPLE_RULES, '--secret', secret, '--port', '0', '--parent-pid', String(process.pid)];
  for (const origin of allowOrigins) args.push('--allow-origin', origin);
  const child = spawn(CENTER, args, {stdio: ['ignore', 'pipe', 'pipe']});
  const lines = [];
  readline.createInterface({input: child.stderr}).on('line', (line) => lines.push(line));
  const first = await new Promise((resolve, reject) => {
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`linkfall-center ended with ${code}: ${lines.join('\n')}`)));
    readline.createInterface({input: child.stdout}).once('line', resolve);
  });
  const match = /^listening on (.+)$/.exec(first);
  if (!match) throw new Error(`linkfall-center said: ${first}`);
  return {
    url: `http://${match[1]}`,
    lines,
    stop: () => new Promise((resolve) => {
      if (child.exitCode !== null) return resolve();
      child.removeAllListeners('exit');
      child.once('exit', () => resolve());
      child.kill('SIGTERM');
    }),
  };
}

module.exports = {ROOT, runNative, startCenter};
