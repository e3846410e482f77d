import type { EventMessage, LarkholdBridge, UnlistenFn } from './types';

export type { EventMessage, LarkholdBridge, UnlistenFn } from './types';

function bridge(): LarkholdBridge {
  const b = window.__LARKHOLD__;
  if (!b) throw 'The native bridge is not available';
  return b;
}

/** Calls a native command; rejects with the error text. */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return bridge().invoke(cmd, args) as Promise<T>;
  } catch (err) {
    return Promise.reject(err);
  }
}

/**
 * Subscribes to a native event from any source. The returned function drops
 * the page handler at once and then asks the shell to drop the subscription.
 */
export async function listen<T = unknown>(
  event: string,
  handler: (message: EventMessage<T>) => void,
): Promise<UnlistenFn> {
  const b = bridge();
  const callbackId = b.transformCallback((message) => handler(message as EventMessage<T>));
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
