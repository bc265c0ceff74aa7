'use strict';
// The cash-out center from the browser: with linkfall-center on loopback allowing the page's
// origin, the center opens and its first offer shows; when the origin is not allowed, the browser
// keeps the answers from the page, the center stays closed and the game plays on.
const assert = require('node:assert/strict');
const {after, before, test} = require('node:test');
const {assertCleanConsole, openGame, useBrowser} = require('./lib/fixture');
const {startCenter} = require('./lib/processes');

const holder = useBrowser(before, after);
const SECRET = 'web-test-secret-18';

async function withCenter(t, allowOrigin) {
  // The page's origin is known only once its server listens, so the server starts first and gets
  // its settings.json afterwards.
  const {server, game} = await openGame(t, holder.browser, {phone: true});
  const center = await startCenter({secret: SECRET, allowOrigins: allowOrigin ? [allowOrigin(server)] : []});
  t.after(() => center.stop());
  server.setFile('/settings.json', JSON.stringify({center: {base_url: center.url, secret: SECRET}}));
  await game.goto(server.url('seed=7'));
  await game.waitState('started');
  return {server, game, center};
}

test('with the page origin allowed the center opens and offers its first reward', async (t) => {
  const {game, center} = await withCenter(t, (server) => server.origin);
  const offered = await game.waitDump((d) => d.screens.PPCollectUI);
  assert.ok(offered.buttons['GameUI/PPBtn'], 'the cash button is not on the game screen');
  assert.ok(center.lines.some((line) => line.startsWith('POST /v1/rule/get 200 code=0')), center.lines.join('\n'));
  assertCleanConsole(game);
});

test('with the page origin not allowed the center stays closed and the game plays on', async (t) => {
  const {game, center} = await withCenter(t, () => 'http://127.0.0.1:1');
  // The browser refuses the center's answers, and says so in the console: those errors are the
  // expected ones, any other is not.
  game.allowErrors.push(/blocked by CORS policy/, /Failed to load resource: net::ERR_FAILED/);
  // The preflight of the signed rule request is what the browser asks and refuses.
  await waitFor(() => center.lines.some((line) => line.startsWith('OPTIONS /v1/rule/get')), center.lines);
  const settled = await game.waitSettled();
  await game.frames(60);
  const later = await game.dump();
  assert.equal(later.screens.PPCollectUI, false);
  assert.equal(later.buttons['GameUI/PPBtn'], undefined);

  await game.mergeThree(settled);
  assert.ok(center.lines.every((line) => !line.startsWith('POST /v1/rule/get')), center.lines.join('\n'));
  assertCleanConsole(game);
});

// Waits for something outside the page (the center's log), checking every 50 ms.
async function waitFor(condition, context, timeoutMs = 120000) {
  const end = Date.now() + timeoutMs;
  while (!condition()) {
    if (Date.now() > end) throw new Error(`timed out; saw:\n${[].concat(context).join('\n')}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
