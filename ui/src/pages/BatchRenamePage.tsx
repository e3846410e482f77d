import PagePlaceholder from './PagePlaceholder';

export default function BatchRenamePage() {
  return <PagePlaceholder title="Batch Rename" />;
}
