'use strict';
// Runs the browser tests, one file after another (each drives a real browser, and a slow two-core
// machine gives steadier results when they do not compete). Arguments pick files by name part:
//   node tests/web/run.js            every test
//   node tests/web/run.js offline    offline.test.js only
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const wanted = process.argv.slice(2);
const files = fs.readdirSync(__dirname).filter((f) => f.endsWith('.test.js')).sort()
  .filter((f) => wanted.length === 0 || wanted.some((name) => f.includes(name)));
if (files.length === 0) {
  console.error(`web tests: no test file matches ${wanted.join(' ')}`);
  process.exit(2);
}
const failed = [];
for (const file of files) {
  console.log(`== web test ${file}`);
  const run = spawnSync(process.execPath, ['--test', path.join(__dirname, file)], {stdio: 'inherit'});
  if (run.status !== 0) failed.push(file);
}
console.log(failed.length ? `web tests: failed: ${failed.join(' ')}` : `web tests: all ${files.length} files passed`);
process.exit(failed.length ? 1 : 0);
