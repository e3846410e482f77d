import type { CommandArgs, CommandName, CommandResult, EventName, EventTable } from './commands';
import type { EventMessage, LarkholdBridge, UnlistenFn } from './types';

export type { CommandArgs, CommandName, CommandResult, EventName, EventTable } from './commands';
export type { EventMessage, LarkholdBridge, UnlistenFn } from './types';

function bridge(): LarkholdBridge {
  const b = window.__LARKHOLD__;
  if (!b) throw 'The native bridge is not available';
  return b;
}

// Commands without arguments may be called without an argument object.
type ArgsParam<C extends CommandName> =
  Record<string, never> extends CommandArgs<C> ? [args?: CommandArgs<C>] : [args: CommandArgs<C>];

/** Calls a native command from the command table; rejects with the error text (a string). */
export function invoke<C extends CommandName>(cmd: C, ...[args]: ArgsParam<C>): Promise<CommandResult<C>> {
  try {
    return bridge().invoke(cmd, (args ?? {}) as Record<string, unknown>) as Promise<CommandResult<C>>;
  } catch (err) {
    return Promise.reject(err);
  }
}

/**
 * Subscribes to a native event from any source. The returned function drops
 * the page handler at once and then asks the shell to drop the subscription.
 */
export async function listen<E extends EventName>(
  event: E,
  handler: (message: EventMessage<EventTable[E]>) => void,
): Promise<UnlistenFn> {
  const b = bridge();
  const callbackId = b.transformCallback((message) => handler(message as EventMessage<EventTable[E]>));
  let eventId: number;
  try {
    eventId = (await b.invoke('plugin:event|listen', {
      event,
      target: { kind: 'Any' },
      handler: callbackId,
    })) as number;
  } catch (err) {
    b.unregisterCallback(callbackId);
    throw err;
  }
  return async () => {
    b.unregisterCallback(callbackId);
    await b.invoke('plugin:event|unlisten', { event, eventId });
  };
}
