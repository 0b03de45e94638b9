# filled by the settings store
