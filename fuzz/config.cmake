brevora_fuzz(config config)
