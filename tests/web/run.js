'use strict';
// Runs every browser test, one file at a time: each drives a real browser, and a slow two-core
// machine gives steadier results when they do not compete.
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const files = fs.readdirSync(__dirname).filter((f) => f.endsWith('.test.js')).sort()
  .filter((f) => process.argv.length <= 2 || process.argv.slice(2).some((name) => f.includes(name)))
  .map((f) => path.join(__dirname, f));
const result = spawnSync(process.execPath, ['--test', '--test-concurrency=1', ...files], {stdio: 'inherit'});
process.exit(result.status === null ? 1 : result.status);
