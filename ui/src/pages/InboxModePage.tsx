import PagePlaceholder from './PagePlaceholder';

export default function InboxModePage() {
  return <PagePlaceholder title="Inbox Mode" />;
}
