/** One folder of a template's tree; pages may add their own fields to a node. */
export interface TemplateFolderNode {
  id: string;
  name: string;
  emoji: string;
  color: string;
  subfolders: TemplateFolderNode[];
  extensions: string[];
  [pageField: string]: unknown;
}

export interface FolderTemplate {
  id: string;
  name: string;
  emoji: string;
  color: string;
  is_builtin: boolean;
  folders: TemplateFolderNode[];
}
