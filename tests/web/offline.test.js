'use strict';
// The offline copy: once the game has run, it starts and plays again with the network cut, and a
// new build served later replaces the kept one whole.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {after, before, test} = require('node:test');
const {assertCleanConsole, openGame, useBrowser, WEB_DIR} = require('./lib/fixture');

const holder = useBrowser(before, after);

// Waits until the service worker has kept every file and controls the page.
async function waitOfflineCopy(game) {
  await game.page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, {once: true}));
    }
  });
}

test('with the network cut a reload starts the game and it plays', async (t) => {
  const {server, game} = await openGame(t, holder.browser, {viewport: {width: 540, height: 960}});
  await game.goto(server.url('seed=7'));
  await game.waitState('started');
  await waitOfflineCopy(game);

  // The page's network is cut, and the server is gone too: the browser's offline switch covers the
  // tab but not its service worker.
  const address = server.url('seed=8&fixed-dt=16&autoplay=5');
  await game.page.setOfflineMode(true);
  await server.close();
  // Another address of the same page: the options are in the query, the page is the kept one.
  await game.goto(address);
  await game.waitState('ended');
  const played = await game.dump();
  assert.ok(played.level.Score > 0, 'the offline run scored nothing');
  assertCleanConsole(game);
});

test('a new build replaces the kept copy on the next start', async (t) => {
  const {server, game} = await openGame(t, holder.browser, {viewport: {width: 540, height: 960}});
  await game.goto(server.url());
  await game.waitState('started');
  await waitOfflineCopy(game);
  const first = await game.page.evaluate(() => caches.keys());

  // The same files under a new fingerprint, and a page that can be told apart.
  const worker = fs.readFileSync(path.join(WEB_DIR, 'sw.js'), 'utf8');
  const fingerprint = /const BUILD = '([^']*)'/.exec(worker)[1];
  server.setFile('/sw.js', worker.replace(`'${fingerprint}'`, `'${fingerprint}-next'`));
  const page = fs.readFileSync(path.join(WEB_DIR, 'page.js'), 'utf8');
  server.setFile('/page.js', page.replace("'use strict';", "'use strict';\nwindow.linkfallNextBuild = true;"));
  // The browser looks for a new worker on each navigation and fetches the new build beside the old.
  await game.goto(server.url());
  await game.waitState('started');
  await game.page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return registration && registration.waiting;
  }, {polling: 100});

  await game.goto(server.url());
  await game.waitState('started');
  assert.equal(await game.page.evaluate(() => window.linkfallNextBuild === true), true);
  const kept = await game.page.evaluate(() => caches.keys());
  assert.deepEqual(kept, first.map((name) => name + '-next'));
  assertCleanConsole(game);
});
