import type { LarkholdBridge } from './types';

type CommandHandler = (args: Record<string, unknown>) => unknown;

export interface FakeBridge extends LarkholdBridge {
  /** Answers `cmd` with the handler's value; a thrown string becomes the rejection. */
  handle(cmd: string, handler: CommandHandler): void;
  /** Delivers a native event to every current subscription of `event`. */
  emit(event: string, payload: unknown): void;
  /** Every invoke so far, in order. */
  calls: { cmd: string; args: Record<string, unknown> }[];
  /** Number of live subscriptions to `event`. */
  listenerCount(event: string): number;
}

/** An in-memory stand-in for the shell's bridge, with the same contract. */
export function createFakeBridge(): FakeBridge {
  const handlers = new Map<string, CommandHandler>();
  const callbacks = new Map<number, { fn: (m: unknown) => void; once: boolean }>();
  const subscriptions = new Map<number, { event: string; handler: number }>();
  let nextCallback = 1;
  let nextEvent = 1;
  const calls: FakeBridge['calls'] = [];

  handlers.set('plugin:event|listen', (args) => {
    const id = nextEvent++;
    subscriptions.set(id, { event: String(args.event), handler: Number(args.handler) });
    return id;
  });
  handlers.set('plugin:event|unlisten', (args) => {
    subscriptions.delete(Number(args.eventId));
    return null;
  });

  return {
    calls,
    async invoke(cmd, args) {
      calls.push({ cmd, args });
      const h = handlers.get(cmd);
      if (!h) throw `Command ${cmd} not found`;
      return h(args) ?? null;
    },
    transformCallback(fn, once = false) {
      const id = nextCallback++;
      callbacks.set(id, { fn, once });
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
    handle(cmd, handler) {
      handlers.set(cmd, handler);
    },
    emit(event, payload) {
      for (const [id, sub] of subscriptions) {
        if (sub.event !== event) continue;
        const cb = callbacks.get(sub.handler);
        if (!cb) continue;
        if (cb.once) callbacks.delete(sub.handler);
        cb.fn({ event, id, payload });
      }
    },
    listenerCount(event) {
      let n = 0;
      for (const sub of subscriptions.values()) if (sub.event === event) n++;
      return n;
    },
  };
}
