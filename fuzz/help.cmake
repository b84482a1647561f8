brevora_fuzz(help ui)
