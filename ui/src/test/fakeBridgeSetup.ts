import { afterEach, beforeEach } from 'vitest';
import type { CommandArgs, CommandName } from '../bridge/commands';
import { createFakeBridge, type FakeBridge } from '../bridge/fake';

/**
 * Installs a fresh fake bridge before each test of the calling file and
 * removes it after; read the current one through the returned getter.
 */
export function installFakeBridge(): () => FakeBridge {
  let bridge: FakeBridge;
  beforeEach(() => {
    bridge = createFakeBridge();
    window.__LARKHOLD__ = bridge;
  });
  afterEach(() => {
    delete window.__LARKHOLD__;
  });
  return () => bridge;
}

/** The arguments of every call of `cmd` so far. */
export function callsOf<C extends CommandName>(bridge: FakeBridge, cmd: C): CommandArgs<C>[] {
  return bridge.calls.filter((c) => c.cmd === cmd).map((c) => c.args as CommandArgs<C>);
}
