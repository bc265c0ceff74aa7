'use strict';
// What every browser test starts from: the built page on a server of its own, in a browser
// context of its own (so no storage, service worker or cache is shared between tests).
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {GamePage, launchBrowser} = require('./browser');
const {ROOT} = require('./processes');
const {startStaticServer} = require('./static-server');

const WEB_DIR = path.resolve(ROOT, process.env.LINKFALL_WEB_DIR || 'build/web');

// One browser for all tests of a file, closed after the last.
function useBrowser(before, after) {
  const holder = {browser: null};
  before(async () => {
    if (!fs.existsSync(path.join(WEB_DIR, 'linkfall.js'))) {
      throw new Error(`no web build in ${WEB_DIR} (run ./dev web-build first)`);
    }
    holder.browser = await launchBrowser();
  });
  after(async () => {
    if (holder.browser) await holder.browser.close();
  });
  return holder;
}

// Serves the build (with `files` added or replaced, see startStaticServer) and opens a tab on it.
async function openGame(t, browser, {files = {}, phone = false, viewport = null} = {}) {
  const server = await startStaticServer(WEB_DIR, files);
  t.after(() => server.close());
  const context = await browser.createBrowserContext();
  t.after(() => context.close());
  const game = await GamePage.open(context, {phone, viewport});
  return {server, context, game};
}

function assertCleanConsole(game) {
  assert.deepEqual(game.unexpectedErrors(), [], `console errors in the page; its last lines:\n${game.tail()}`);
}

module.exports = {WEB_DIR, useBrowser, openGame, assertCleanConsole};
