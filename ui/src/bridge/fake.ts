import type { CommandArgs, CommandName, CommandResult, EventName, EventTable } from './commands';
import type { LarkholdBridge } from './types';

/** Answers one command, as `invoke` types it; a thrown string becomes the rejection. */
export type CommandHandler<C extends CommandName> = (
  args: CommandArgs<C>,
) => CommandResult<C> | Promise<CommandResult<C>>;

/** The shell's own event commands, which the fake answers itself unless a test replaces them. */
type EventCommand = 'plugin:event|listen' | 'plugin:event|unlisten';
type RawHandler = (args: Record<string, unknown>) => unknown;

export interface FakeBridge extends LarkholdBridge {
  /** Answers `cmd` with the handler's value; a thrown string becomes the rejection. */
  handle<C extends CommandName>(cmd: C, handler: CommandHandler<C>): void;
  handle(cmd: EventCommand, handler: RawHandler): void;
  /** Delivers a native event to every current subscription of `event`. */
  emit<E extends EventName>(event: E, payload: EventTable[E]): void;
  /** Every invoke so far, in order, the shell's own commands included. */
  calls: { cmd: string; args: Record<string, unknown> }[];
  /** Number of live subscriptions to `event`. */
  listenerCount(event: EventName): number;
}

/** An in-memory stand-in for the shell's bridge, with the same contract. */
export function createFakeBridge(): FakeBridge {
  const handlers = new Map<string, RawHandler>();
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
      return (await h(args)) ?? null;
    },
    transformCallback(fn, once = false) {
      const id = nextCallback++;
      callbacks.set(id, { fn, once });
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
    handle(cmd: string, handler: RawHandler) {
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
